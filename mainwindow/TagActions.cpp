/*
 * Fills the tag window for a browser entry, then saves, renames or rebuilds from its edits.
 * Mp3Tag1_listboxClick records the entry's directory, name and extension and, for ".mp3" only,
 * shows the window and calls carrega_tag. carrega_tag resets both tag objects, reads the MPEG
 * stream and the two tags into the edits, and records what it showed in shown_. bt_saveTagClick
 * sets only the fields that differ from shown_, hands copies of both tags to a worker thread, and
 * finishSave joins that worker back on this object's thread through a queued call.
 */
#include "TagActions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QFile>

#include <cmath>
#include <tuple>

#include "browser/TFileListData.h"
#include "metadata/FileTags.h"
#include "metadata/TagFile.h"
#include "platform/FileRename.h"
#include "platform/MessageService.h"

namespace mainwindow
{

std::pair<QString, QString> rebuildTag(const QString &SoNome, const QString &filenameEdit)
{
    // The first dash splits artist from title; with no dash the artist is the filename edit as it
    // stands. Example: "Abc - Def.mp3" has its dash at 4 and ".mp3" at 9, so the artist is "Abc"
    // and mid(5, 4).trimmed() gives the title "Def".
    const qsizetype dash = SoNome.indexOf(QLatin1Char('-'));
    const QString artist = dash >= 0 ? SoNome.left(dash).trimmed() : filenameEdit;
    QString title = SoNome;
    // The search is lowercased, so ".MP3" counts too, and its first occurrence is used; with no
    // ".mp3" the title is the whole name, dash and extension included.
    const qsizetype mp3 = SoNome.toLower().indexOf(QLatin1String(".mp3"));
    if (mp3 >= 0) {
        const qsizetype from = dash >= 0 ? dash + 1 : 0;
        // qMax covers a ".mp3" before the dash: for "a.mp3-b", from is 6 and 1 - 6 becomes 0, so
        // the title is empty.
        title = SoNome.mid(from, qMax<qsizetype>(0, mp3 - from)).trimmed();
    }
    return {artist, title};
}

QString rebuildFileName(const QString &artist, const QString &title, const QString &SoExt)
{
    // Example: artist " Abc ", title "Def " and ".mp3" give "Abc - Def.mp3"; SoExt keeps its own
    // case.
    return artist.trimmed() + QStringLiteral(" - ") + title.trimmed() + SoExt;
}

namespace
{

QString twoDigits(int v)
{
    // Pads to at least two digits but never cuts, so 100 hours shows as "100".
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString extensionOf(const QString &name)
{
    // The last dot wins, so "a.b.mp3" gives ".mp3"; a name without a dot gives an empty extension,
    // which never matches ".mp3".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

bool opensTagWindow(const browser::TFileListData *focused)
{
    return focused && extensionOf(focused->nome_sempath).toLower() == QLatin1String(".mp3");
}

QString tagDuration(double seconds)
{
    // Rounded once before splitting so the parts agree: 3725.6 s becomes 3726, shown as
    // "01:02:06".
    const long s = std::lround(seconds);
    return twoDigits(int(s / 3600)) + QLatin1Char(':') + twoDigits(int(s % 3600 / 60)) + QLatin1Char(':') +
           twoDigits(int(s % 60));
}

QColor bitRateColour(int kbps)
{
    return kbps >= 128 ? QColor(Qt::white) : QColor(Qt::red);
}
QColor sampleRateColour(int hz)
{
    // Anything under 44100 Hz, such as 22050, shows red.
    return hz > 44099 ? QColor(Qt::white) : QColor(Qt::red);
}

TagActions::TagActions(windows::Tform_tag &form, platform::MessageService &messages, Services services)
    : form_(form), messages_(messages), services_(std::move(services)), FileTag1(services_.files),
      FileTag2(services_.files)
{
    // Makes this object the window's handler for its buttons; the destructor clears it again.
    form_.setActions(this);
}

TagActions::~TagActions()
{
    // A save still running is waited for, since the worker posts finishSave back to this object.
    if (worker_.joinable())
        worker_.join();
    form_.setActions(nullptr);
}

void TagActions::Mp3Tag1_listboxClick(const browser::TFileListData *focused, const QPoint &at)
{
    // While a save runs the window keeps its file, so the click changes nothing.
    if (!focused || form_.saving())
        return;
    SoNome = focused->nome_sempath;
    SoDir = focused->dir;
    SoExt = extensionOf(SoNome);
    MP3Name = SoDir + SoNome;
    // A non-mp3 entry still updates SoDir, SoNome, SoExt and MP3Name, but the window is not shown.
    if (SoExt.toLower() != QLatin1String(".mp3"))
        return;
    form_.showAt(at);
    carrega_tag();
}

namespace
{

void setColour(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

} // namespace

void TagActions::carrega_tag()
{
    for (QLineEdit *e : {form_.ed_tagTitle, form_.ed_tagArtist, form_.ed_tagAlbum, form_.ed_tagTrack,
                         form_.ed_tagYear, form_.ed_tagComment, form_.ed_tagComposer, form_.ed_tagFilename})
        e->clear();
    form_.bt_saveTag->setEnabled(false);
    form_.lbl_tagduration->setText(QStringLiteral("00:00"));
    form_.lbl_tagkbps->setText(QStringLiteral(" kbps"));
    form_.lbl_tagkHz->setText(QStringLiteral(" Hz"));
    // shown_ is cleared first, so an early return leaves it empty like the cleared edits.
    shown_ = {};
    // Nothing of another file may be saved into this one.
    FileTag1.ResetData();
    FileTag2.ResetData();
    if (SoExt.toLower() != QLatin1String(".mp3"))
        return;
    form_.ed_tagFilename->setText(SoNome);
    // An unreadable or invalid stream leaves Save disabled, which makes bt_saveTagClick refuse.
    if (!MPEGaudio.ReadFromFile(MP3Name) || !MPEGaudio.Valid())
        return;
    setColour(form_.lbl_tagkbps, bitRateColour(MPEGaudio.BitRate()));
    setColour(form_.lbl_tagkHz, sampleRateColour(MPEGaudio.SampleRate()));
    // cH, cM and cS hold the same rounded split that tagDuration displays.
    const long seconds = std::lround(MPEGaudio.Duration());
    cH = quint16(seconds / 3600);
    cM = quint16(seconds % 3600 / 60);
    cS = quint16(seconds % 60);
    form_.lbl_tagduration->setText(tagDuration(MPEGaudio.Duration()));
    form_.lbl_tagkbps->setText(QString::number(MPEGaudio.BitRate()) + QStringLiteral(" kbps"));
    form_.lbl_tagkHz->setText(QString::number(MPEGaudio.SampleRate()) + QStringLiteral(" Hz"));
    form_.bt_saveTag->setEnabled(true);
    if (FileTag1.ReadFromFile(MP3Name) && FileTag1.Exists()) {
        form_.ed_tagTitle->setText(FileTag1.Title());
        form_.ed_tagArtist->setText(FileTag1.Artist());
        form_.ed_tagAlbum->setText(FileTag1.Album());
        form_.ed_tagYear->setText(FileTag1.Year());
        form_.ed_tagComment->setText(FileTag1.Comment());
        form_.ed_tagTrack->setText(QString::number(FileTag1.Track()));
    }
    // When both tags exist, ID3v2's values replace ID3v1's in every edit, empty ones included; the
    // composer comes only from ID3v2.
    if (FileTag2.ReadFromFile(MP3Name) && FileTag2.Exists()) {
        form_.ed_tagTitle->setText(FileTag2.Title());
        form_.ed_tagArtist->setText(FileTag2.Artist());
        form_.ed_tagAlbum->setText(FileTag2.Album());
        form_.ed_tagTrack->setText(QString::number(FileTag2.Track()));
        form_.ed_tagYear->setText(FileTag2.Year());
        form_.ed_tagComment->setText(FileTag2.Comment());
        form_.ed_tagComposer->setText(FileTag2.Composer());
    }
    // Taken after both reads: bt_saveTagClick treats any edit whose text still equals this as
    // unedited.
    shown_ = {form_.ed_tagTitle->text(),   form_.ed_tagArtist->text(), form_.ed_tagAlbum->text(),
              form_.ed_tagTrack->text(),   form_.ed_tagYear->text(),   form_.ed_tagComment->text(),
              form_.ed_tagComposer->text()};
}

void TagActions::bt_saveTagClick()
{
    // Refused while a worker has not been joined yet, or when carrega_tag found no valid stream.
    if (form_.saving() || worker_.joinable() || !form_.bt_saveTag->isEnabled())
        return;
    // An empty track is written into the edit itself as "0", so that it parses.
    if (form_.ed_tagTrack->text().isEmpty())
        form_.ed_tagTrack->setText(QStringLiteral("0"));
    bool ok = false;
    // " 7 " parses to 7; "7a" fails, an error is shown and nothing is written.
    const int track = form_.ed_tagTrack->text().trimmed().toInt(&ok);
    if (!ok) {
        messages_.error(QStringLiteral("'%1' is not a valid integer value").arg(form_.ed_tagTrack->text()));
        return;
    }
    // A save changes only what was edited: each tag keeps its own value of a field left as shown
    // (ID3v1 its artist where ID3v2 has none, ID3v2 its long or odd values); a tag the file did
    // not have gets every field.
    const bool v1Existed = FileTag1.Exists(), v2Existed = FileTag2.Exists();
    auto edited = [this](QLineEdit *e, const QString &shown) { return e->text() != shown; };
    // Compared as numbers: a shown "07" and a typed "7" count as unedited, and so do an empty
    // shown track and the "0" set above.
    const bool trackEdited = track != shown_.track.trimmed().toInt();
    for (const auto &[e, shown, set1, set2] :
         {std::tuple{form_.ed_tagTitle, shown_.title, &metadata::TID3v1::setTitle,
                     &metadata::TID3v2::setTitle},
          std::tuple{form_.ed_tagArtist, shown_.artist, &metadata::TID3v1::setArtist,
                     &metadata::TID3v2::setArtist},
          std::tuple{form_.ed_tagAlbum, shown_.album, &metadata::TID3v1::setAlbum,
                     &metadata::TID3v2::setAlbum},
          std::tuple{form_.ed_tagYear, shown_.year, &metadata::TID3v1::setYear, &metadata::TID3v2::setYear},
          std::tuple{form_.ed_tagComment, shown_.comment, &metadata::TID3v1::setComment,
                     &metadata::TID3v2::setComment}}) {
        if (!v1Existed || edited(e, shown))
            (FileTag1.*set1)(e->text());
        if (!v2Existed || edited(e, shown))
            (FileTag2.*set2)(e->text());
    }
    if (!v2Existed || edited(form_.ed_tagComposer, shown_.composer))
        FileTag2.setComposer(form_.ed_tagComposer->text());
    // ID3v1 holds track numbers up to 255 only.
    if (!v1Existed || trackEdited)
        FileTag1.setTrack(track >= 0 && track <= 255 ? quint8(track) : 0);
    // Out-of-range numbers are written as 0: 300 becomes 0 in ID3v1 but stays 300 in ID3v2, and
    // negatives become 0 in both.
    if (!v2Existed || trackEdited)
        FileTag2.setTrack(track >= 0 && track <= 65535 ? quint16(track) : 0);

    // The worker gets copies: the window may be filled again before it is done.
    form_.setSaving(true);
    // The saving flag is set before the thread starts, so any click in between is refused.
    worker_ = std::thread([this, v1 = FileTag1, v2 = FileTag2, path = MP3Name]() mutable {
        QString error;
        // The permission check and the save both run off the GUI thread; either failure becomes
        // the error text.
        if (!metadata::userMayWrite(QFile::encodeName(path)))
            error = QStringLiteral("Existing file %1 is not writable").arg(path);
        else
            error = metadata::saveTags(v1, v2, path);
        // Posted to this object's thread; there finishSave joins the worker, which by then is only
        // returning.
        QMetaObject::invokeMethod(
            this, [this, error] { finishSave(error); }, Qt::QueuedConnection);
    });
}

void TagActions::finishSave(const QString &error)
{
    // The join leaves worker_ not joinable. Otherwise every later save would be refused, and
    // assigning a new std::thread to a joinable one terminates the program.
    worker_.join();
    form_.setSaving(false);
    if (!error.isEmpty())
        messages_.error(error); // the window stays open with what was typed
    else
        form_.hide();
    // Emitted only after the saving flag and the window have been updated.
    emit saveFinished(error.isEmpty());
}

void TagActions::bt_renameClick()
{
    if (form_.saving())
        return;
    // The injected rename system is used when one is given; the new name is the filename edit as
    // typed.
    const platform::RenameResult r =
        services_.renames
            ? platform::renameThroughX(SoDir, SoNome, form_.ed_tagFilename->text(), *services_.renames)
            : platform::renameThroughX(SoDir, SoNome, form_.ed_tagFilename->text());
    if (!r) {
        messages_.show(QStringLiteral("Error on rename!\n") + r.error, QString(),
                       platform::MsgIcon::Information, platform::MsgButtons::Ok);
        return;
    }
    // The list is refreshed and the window hidden only after a successful rename.
    if (services_.atualiza_lista)
        services_.atualiza_lista();
    form_.hide();
}

void TagActions::bt_RebuildTagClick()
{
    // Works from SoNome as last loaded, not from the edit; the edit only supplies the artist when
    // the name has no dash.
    const auto [artist, title] = rebuildTag(SoNome, form_.ed_tagFilename->text());
    form_.ed_tagArtist->setText(artist);
    form_.ed_tagTitle->setText(title);
}

void TagActions::bt_RebuildFileNameClick()
{
    // The extension comes from the loaded name, so any extension typed into the edit is dropped.
    form_.ed_tagFilename->setText(
        rebuildFileName(form_.ed_tagArtist->text(), form_.ed_tagTitle->text(), SoExt));
}

} // namespace mainwindow
