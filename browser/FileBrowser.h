#pragma once
// The file browser's behaviour, without widgets: refresh through the folder-scan worker, filter,
// sort, navigation, the Sub and Duration boxes, the scripts-folder toggle and the list font.
// Widgets forward their events to the handlers below and follow the signals.
#include "browser/FileListModel.h"
#include "browser/FolderScan.h"
#include "media/MediaProbe.h"
#include "settings/Pgglobal.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QThread>

#include <atomic>
#include <functional>

namespace browser
{

class FileBrowser : public QObject
{
    Q_OBJECT
public:
    struct Services {
        std::function<QDateTime()> now;                            // clock of "Hoje"
        std::function<QString(const QString &start)> chooseFolder; // folder dialog, "" when cancelled
        std::function<QString()> desktopFolder;                    // fallback of changedir
    };
    static constexpr int kMinFont = 8;
    static constexpr int kMaxFont = 24;

    FileBrowser(PgSettings &settings, PgState &state, media::MediaProbe &probe, Services services,
                QObject *parent = nullptr);
    ~FileBrowser() override;

    FileListModel &model() { return model_; }
    const FileListModel &model() const { return model_; }

    // Routines other parts of the main window call.
    void changedir(const QString &novodir);
    void atualiza_lista();
    // The studio clock's one-second tick: starts a due refresh once the filter text is quiet.
    void clockTick();

    // Event handlers of the browser's controls.
    void FiltroChange(const QString &text);
    void TabSet1Change(const QString &caption);
    void bt_showallClick();
    void bt_todayClick();
    void ck_subClick(bool checked);
    void ck_durationClick();
    void bt_refreshClick() { atualiza_lista(); }
    void bt_filesClick();
    void Font_maior_listboxClick();
    void Font_menor_listboxClick();
    void directorylistbox1Change(const QString &path);
    void vst_filelistboxHeaderClick(int column, Qt::MouseButton button);
    void vst_filelistboxClick(int focusedRow);
    void vst_filelistboxDblClick(int focusedRow);
    void vst_filelistboxKeyUp(int key, int focusedRow);
    // Rows the list painted; while durations are on their lengths and picture sizes are read.
    void rowsShown(int first, int last);
    // The cue pick mode: a click hands the entry to the cue window instead.
    void setCueMode(bool on);
    void setFontSize(int points);

    // State of the controls, as the widgets show it.
    QString filtro() const { return filtro_; }
    bool sub() const { return sub_; }
    QString folder() const { return folder_; } // path of the folder box
    int fontSize() const { return fontSize_; }
    int sortColumn() const { return sortColumn_; }
    bool filesShowsScripts() const { return filesState_ == FilesState::ScriptsIcon; }
    QString numberFound() const { return numberFound_; }

    // Browser state under its own names.
    bool procurando = false;
    bool nova_busca = false;
    std::atomic<bool> abort{false};
    bool sorting = false;
    bool cancel_sort = false;
    bool ascendente = true;
    bool le_duracao = false;
    bool renaming = false;
    QString maskarq = QStringLiteral("*.*");
    QString oldfiltro = QStringLiteral("vazio");
    QString dir_old;

signals:
    void filtroChanged(const QString &text);
    void numberFoundChanged(const QString &text);
    void subChanged(bool checked);
    void folderChanged(const QString &path);
    void sortIndicatorChanged(int column, Qt::SortOrder order); // column -1: no indicator
    void busyChanged(bool busy);                                // hourglass while a sort runs
    void fontSizeChanged(int points);
    void tabHighlightChanged(bool lime);
    void filesIconChanged(bool scriptsIcon);
    void copyEnabledChanged(bool enabled);
    void focusListRequested();
    void durationsToggled(bool on);
    // The Copy action: selected entries go onto carts.
    void copyRequested();
    void renameRequested();
    void cueRequested(); // arquivo_cue holds the entry to pre-listen
    void cueModeChanged(bool on);
    // A folder opened from the list: no favourite tab stays active.
    void favouritesReleased();
    void refreshFinished();

private:
    enum class FilesState { Initial, ScriptsIcon, SearchIcon };
    enum class ProbeKind { Painted, Click, Sort };

    void onBatch(quint64 generation, const QList<TFileListData> &entries);
    void onScanFinished(quint64 generation);
    void onProbed(const QString &path, media::MediaProbe::Kind kind, const media::ProbeResult &r);
    void requestDuration(const QString &path, ProbeKind kind);
    void setNumberFound(int n);
    void setSub(bool checked);
    void rememberDirOld();
    void setFolderBox(const QString &path);
    void finishSort();
    void cancelSort();
    QString desktop() const;

    PgSettings &cfg_; // writable for the browser's folder (pasta_atual) only
    PgState &g_;
    media::MediaProbe &probe_;
    Services services_;
    FileListModel model_;

    QThread scanThread_;
    FolderScanWorker *worker_ = nullptr;
    quint64 generation_ = 0;

    QString filtro_;
    bool sub_ = false;
    QString folder_;
    int fontSize_ = 10;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    FilesState filesState_ = FilesState::Initial;
    QString numberFound_ = QStringLiteral("000000");
    bool cueMode_ = false;

    QHash<QString, ProbeKind> pendingDuration_;
    QSet<QString> pendingPicture_;
    QSet<QString> sortWaiting_;
};

} // namespace browser
