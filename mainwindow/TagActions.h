#pragma once
// The tag actions of the main window: the tag window opened on the browser's focused ".mp3",
// filled from the file, its Save, Rename and the two rebuilds. Saving runs on a worker, so the
// channels' monitors keep ticking while a file is rewritten.
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/MPEGaudio.h"
#include "windows/Tform_tag.h"

struct Pgglobal;

namespace browser
{
struct TFileListData;
}
namespace metadata
{
class TagFileSystem;
}
namespace platform
{
class MessageService;
class RenameSystem;
} // namespace platform

namespace mainwindow
{

// bt_RebuildTag: artist and title from a name of the form artist " - " title ".mp3".
std::pair<QString, QString> rebuildTag(const QString &SoNome, const QString &filenameEdit);
// bt_RebuildFileName: trimmed artist " - " trimmed title and the file's own extension.
QString rebuildFileName(const QString &artist, const QString &title, const QString &SoExt);
// "Mp3 Tag" is offered for a focused ".mp3" entry only.
bool opensTagWindow(const browser::TFileListData *focused);
// The duration as hh:mm:ss, rounded to the whole second.
QString tagDuration(double seconds);
// The colours of the bit rate and sample rate: white when good enough, else red.
QColor bitRateColour(int kbps);
QColor sampleRateColour(int hz);

class TagActions final : public QObject, public windows::TagWindowActions
{
    Q_OBJECT
public:
    struct Services {
        std::function<void()> atualiza_lista;      // refreshes the file list after a rename
        metadata::TagFileSystem *files = nullptr;  // the tag writers' file operations; system when null
        platform::RenameSystem *renames = nullptr; // the rename's moves; system when null
    };
    TagActions(windows::Tform_tag &form, platform::MessageService &messages, Services services);
    ~TagActions() override;

    // Mp3Tag1_listboxClick on the focused entry (null: nothing happens); shows the window at `at`.
    void Mp3Tag1_listboxClick(const browser::TFileListData *focused, const QPoint &at);
    void carrega_tag();

    void bt_saveTagClick() override;
    void bt_renameClick() override;
    void bt_RebuildTagClick() override;
    void bt_RebuildFileNameClick() override;

    bool saving() const { return worker_.joinable() && form_.saving(); }

    QString SoDir, SoNome, SoExt, MP3Name;
    quint16 cH = 0, cM = 0, cS = 0;

signals:
    // A save came back (tests and the main window wait on it).
    void saveFinished(bool ok);

private:
    void finishSave(const QString &error);

    windows::Tform_tag &form_;
    platform::MessageService &messages_;
    Services services_;
    // The file as it was read when the window was filled: Save writes the fields the window does
    // not show (genre, copyright, link ...) from here, whatever was read since.
    metadata::TMPEGaudio MPEGaudio;
    metadata::TID3v1 FileTag1;
    metadata::TID3v2 FileTag2;
    // The edits as filled from the file: a field still showing this was not edited.
    struct Shown {
        QString title, artist, album, track, year, comment, composer;
    } shown_;
    std::thread worker_;
};

} // namespace mainwindow
