/*
 * Drives the file list without any widgets. atualiza_lista hands a scan to a FolderScanWorker on
 * its own thread. The worker's batches and its finish arrive queued, and each is dropped unless
 * its generation matches the latest refresh. The filter, Sub and navigation handlers mostly set
 * nova_busca, and clockTick starts that refresh once the filter text has held still for a tick.
 * Durations and picture sizes are asked of the MediaProbe and tracked in pending sets, so answers
 * for rows from before a refresh are ignored. A duration sort waits in sortWaiting_ until every
 * missing length is back, then sorts and clears the busy state.
 */
#include "browser/FileBrowser.h"

#include "browser/FileListFilter.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace browser
{

using media::MediaProbe;
using media::ProbeResult;

FileBrowser::FileBrowser(PgSettings &settings, PgState &state, MediaProbe &probe, Services services,
                         QObject *parent)
    : QObject(parent), cfg_(settings), g_(state), probe_(probe), services_(std::move(services))
{
    // bt_todayClick calls now without checking it, so an empty clock is replaced by the system
    // one.
    if (!services_.now)
        services_.now = [] { return QDateTime::currentDateTime(); };
    scanThread_.setObjectName(QStringLiteral("FolderScan"));
    // The worker is built with the abort flag that the refresh path, Esc, the Sub box and the
    // destructor set.
    worker_ = new FolderScanWorker(abort);
    worker_->moveToThread(&scanThread_);
    // The worker lives on scanThread_, so it is deleted there through deleteLater when the
    // thread's loop finishes, not by this object.
    connect(&scanThread_, &QThread::finished, worker_, &QObject::deleteLater);
    // Queued connections bring batches and the finish onto this object's thread, so the model is
    // only changed here.
    connect(worker_, &FolderScanWorker::batch, this, &FileBrowser::onBatch, Qt::QueuedConnection);
    connect(worker_, &FolderScanWorker::finished, this, &FileBrowser::onScanFinished, Qt::QueuedConnection);
    connect(&probe_, &MediaProbe::probed, this, &FileBrowser::onProbed);
    scanThread_.start();
}

FileBrowser::~FileBrowser()
{
    // abort is set before quit so a running scan is asked to stop; wait then blocks until the
    // thread and its worker are gone.
    abort = true;
    scanThread_.quit();
    scanThread_.wait();
}

// ---- refresh -------------------------------------------------------------------------------

void FileBrowser::atualiza_lista()
{
    if (procurando) {
        // Runs again at a quiet clock tick once this scan has stopped.
        nova_busca = true;
        renaming = false;
        // generation_ is not advanced here, so the stopped scan's finish still matches and clears
        // procurando, after which clockTick runs the deferred refresh.
        abort = true;
        if (sorting)
            cancel_sort = true;
        return;
    }
    // A running duration sort must not see its list emptied.
    if (sorting)
        cancelSort();
    procurando = true;
    // The pending probe sets are emptied with the model, so answers for the old rows are dropped
    // in onProbed.
    model_.clear();
    pendingDuration_.clear();
    pendingPicture_.clear();
    abort = false;
    maskarq = filelistfilter::mascara(filtro_);
    model_.setShowDir(sub_);

    folderscan::Options opt;
    opt.mascara = maskarq;
    opt.recursivo = sub_;
    // Each scan gets a new generation. Example: scan 3 has batches still queued when scan 4
    // starts; those batches carry 3 and are discarded by onBatch and onScanFinished.
    const quint64 gen = ++generation_;
    const QString pasta = folder_;
    FolderScanWorker *w = worker_;
    // The lambda captures copies of the folder and options, so the worker reads no FileBrowser
    // members from its thread.
    QMetaObject::invokeMethod(
        w, [w, gen, pasta, opt] { w->scan(gen, pasta, opt); }, Qt::QueuedConnection);
}

void FileBrowser::onBatch(quint64 generation, const QList<TFileListData> &entries)
{
    // Stale batches from an older scan are skipped here.
    if (generation != generation_)
        return;
    model_.append(entries);
    setNumberFound(model_.rowCount());
}

void FileBrowser::onScanFinished(quint64 generation)
{
    if (generation != generation_)
        return;
    // A refresh always ends sorted by name, ascending; the header keeps its sort column.
    ascendente = true;
    sortOrder_ = Qt::AscendingOrder;
    emit sortIndicatorChanged(sortColumn_, sortOrder_);
    // The rows end in ascending name order whatever sortColumn_ holds; only the indicator shows
    // the column.
    model_.sortBy(FileListModel::ColName, true);
    setNumberFound(model_.rowCount());
    // procurando is cleared only by a finish whose generation matches.
    procurando = false;
    emit refreshFinished();
}

void FileBrowser::clockTick()
{
    // A filter that changed since the last tick is only recorded. Typing "ab" across two ticks
    // means tick 1 stores "ab" and returns, and tick 2 sees it unchanged and refreshes. The
    // initial "vazio" makes the first tick always just record.
    if (filtro_ != oldfiltro) {
        oldfiltro = filtro_;
        return;
    }
    if (nova_busca && !procurando) {
        nova_busca = false;
        atualiza_lista();
    }
}

void FileBrowser::setNumberFound(int n)
{
    numberFound_ = QString::number(n);
    emit numberFoundChanged(numberFound_);
}

// ---- filter --------------------------------------------------------------------------------

void FileBrowser::FiltroChange(const QString &text)
{
    // The "*" tab means no filter. changed is also true when text was "*", so the box is rewritten
    // to empty even when filtro_ was already empty.
    const QString t = text == QLatin1String("*") ? QString() : text;
    const bool changed = t != filtro_ || t != text;
    filtro_ = t;
    if (changed)
        emit filtroChanged(filtro_);
    // A refresh is due even when the text did not change; clockTick starts it.
    nova_busca = true;
}

void FileBrowser::TabSet1Change(const QString &caption)
{
    emit tabHighlightChanged(true);
    FiltroChange(caption);
}

void FileBrowser::bt_showallClick()
{
    emit tabHighlightChanged(false);
    FiltroChange(QString());
}

void FileBrowser::bt_todayClick()
{
    // Clearing first makes the second call always see a change and emit. For example, a filter
    // already holding "0305" on 5 March is cleared and then written back as "0305".
    FiltroChange(QString());
    FiltroChange(services_.now().toString(QStringLiteral("MMdd")));
}

void FileBrowser::ck_subClick(bool checked)
{
    sub_ = checked;
    // Unchecking stops a recursive scan at once. Checking lets the running scan finish before the
    // due refresh starts.
    if (!checked && procurando)
        abort = true;
    nova_busca = true;
}

void FileBrowser::setSub(bool checked)
{
    // The box is only updated when the value really changes, which keeps ck_subClick from running
    // twice for one change.
    if (sub_ == checked)
        return;
    emit subChanged(checked);
    ck_subClick(checked); // a change of the box acts like a click
}

void FileBrowser::ck_durationClick()
{
    le_duracao = !le_duracao;
    model_.setShowPictureSizes(le_duracao);
    if (le_duracao)
        emit focusListRequested();
    else if (sorting)
        cancelSort();
    emit durationsToggled(le_duracao);
}

// ---- navigation ----------------------------------------------------------------------------

void FileBrowser::rememberDirOld()
{
    // File names compare exactly on this system.
    if (cfg_.pasta_atual != cfg_.pasta_scripts)
        dir_old = cfg_.pasta_atual;
}

QString FileBrowser::desktop() const
{
    // A given desktop getter wins. Otherwise the system desktop is used, or the home folder when
    // that is no folder.
    if (services_.desktopFolder)
        return services_.desktopFolder();
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(d).isDir() ? d : QDir::homePath();
}

void FileBrowser::setFolderBox(const QString &path)
{
    // folder_ always ends with a separator.
    folder_ = platform::addslash(platform::toNativeSeparators(path));
    emit folderChanged(folder_);
}

void FileBrowser::changedir(const QString &novodir)
{
    // Called before and after the move. Going from /music/ to the scripts folder, the first call
    // stores /music/ and the second call skips the scripts folder, so dir_old keeps the way back.
    rememberDirOld();
    const QString wanted = platform::toNativeSeparators(novodir);
    // An empty path or a path that is not a folder opens the desktop.
    setFolderBox(!wanted.isEmpty() && QFileInfo(wanted).isDir() ? QFileInfo(wanted).absoluteFilePath()
                                                                : desktop());
    cfg_.pasta_atual = platform::addslash(folder_);
    rememberDirOld();
    // Opening a folder always turns Sub off before the refresh.
    setSub(false);
    atualiza_lista();
}

void FileBrowser::directorylistbox1Change(const QString &path)
{
    setFolderBox(path);
    cfg_.pasta_atual = platform::addslash(folder_);
    rememberDirOld();
    setSub(false);
    if (QFileInfo(cfg_.pasta_atual).isDir()) {
        atualiza_lista();
        return;
    }
    // For a missing folder the dialog is offered. A cancelled pick leaves the box and pasta_atual
    // on the missing path, with no refresh.
    const QString picked = services_.chooseFolder ? services_.chooseFolder(cfg_.pasta_atual) : QString();
    if (picked.isEmpty())
        return;
    // The folder picked in the dialog is the one opened.
    setFolderBox(picked);
    cfg_.pasta_atual = folder_;
    rememberDirOld();
    atualiza_lista();
}

void FileBrowser::bt_filesClick()
{
    // The Initial state takes the second branch, like SearchIcon, so the first click returns to
    // dir_old when one is known.
    if (filesState_ == FilesState::ScriptsIcon) {
        filesState_ = FilesState::SearchIcon;
        emit filesIconChanged(false);
        // This folder is stored before the jump, and changedir keeps it because the new folder is
        // the scripts folder.
        dir_old = cfg_.pasta_atual;
        changedir(cfg_.pasta_scripts);
        return;
    }
    filesState_ = FilesState::ScriptsIcon;
    emit filesIconChanged(true);
    if (!dir_old.isEmpty()) {
        cfg_.pasta_atual = dir_old;
        changedir(dir_old);
    }
}

void FileBrowser::setFontSize(int points)
{
    // The size stays within 8 to 24 points, so 24 + 2 stays 24.
    fontSize_ = qBound(kMinFont, points, kMaxFont);
    emit fontSizeChanged(fontSize_);
}

void FileBrowser::Font_maior_listboxClick()
{
    setFontSize(fontSize_ + 2);
    atualiza_lista();
}

void FileBrowser::Font_menor_listboxClick()
{
    setFontSize(fontSize_ - 2);
    atualiza_lista();
}

// ---- list events ---------------------------------------------------------------------------

void FileBrowser::vst_filelistboxClick(int focusedRow)
{
    // Copy is enabled on any click, including one outside the rows.
    emit copyEnabledChanged(true);
    if (focusedRow < 0 || focusedRow >= model_.rowCount())
        return;
    const TFileListData &d = model_.entry(focusedRow);
    if (cueMode_) {
        g_.arquivo_cue = d.path();
        emit cueRequested();
        return;
    }
    // Clicking a media file of unknown length reads that length. A failure from such a read marks
    // the size -1, which stops this check from asking again.
    if (d.isMedia() && d.size > 0 && d.duration == 0)
        requestDuration(d.path(), ProbeKind::Click);
}

void FileBrowser::vst_filelistboxDblClick(int focusedRow)
{
    if (focusedRow < 0 || focusedRow >= model_.rowCount())
        return;
    const TFileListData d = model_.entry(focusedRow);
    if (d.nome_sempath == QLatin1String("."))
        return;
    if (!d.isFolder()) {
        emit copyRequested();
        return;
    }
    emit favouritesReleased();
    // For d.dir "/music/rock/", the separator is chopped, the last '/' is found at 6, and
    // "/music/" opens. Without any '/', the root opens.
    if (d.imgidx == TFileListData::Parent) {
        // The folder that holds the listed one: cut after the separator before the last name.
        QString up = d.dir;
        if (up.endsWith(QLatin1Char('/')))
            up.chop(1);
        const qsizetype at = up.lastIndexOf(QLatin1Char('/'));
        changedir(at < 0 ? QStringLiteral("/") : up.left(at + 1));
        return;
    }
    changedir(d.dir + d.nome_sempath);
}

void FileBrowser::vst_filelistboxKeyUp(int key, int focusedRow)
{
    Q_UNUSED(focusedRow);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The Enter that ended a rename is swallowed; any other Enter copies.
        if (renaming)
            renaming = false; // the Enter that ended a rename
        else
            emit copyRequested();
        break;
    case Qt::Key_F2:
        emit renameRequested();
        break;
    case Qt::Key_Escape:
        renaming = false;
        // Esc stops the scan without setting nova_busca, so no refresh follows on its own.
        abort = true;
        if (sorting)
            cancelSort();
        break;
    default:
        break;
    }
}

void FileBrowser::setCueMode(bool on)
{
    cueMode_ = on;
    emit cueModeChanged(on);
}

// ---- sorting -------------------------------------------------------------------------------

void FileBrowser::vst_filelistboxHeaderClick(int column, Qt::MouseButton button)
{
    if (column < 0 || column >= FileListModel::ColumnCount)
        return;
    // A click with any button during a sort only cancels that sort.
    if (sorting) {
        cancelSort();
        return;
    }
    if (button != Qt::LeftButton)
        return;
    // The list is still being filled; its closing name sort comes next.
    if (procurando)
        return;
    model_.setHighlightedColumn(-1);
    // The Duration column cannot sort while durations are off; only its indicator is cleared.
    if (column == FileListModel::ColDuration && !le_duracao) {
        sortColumn_ = -1;
        emit sortIndicatorChanged(-1, sortOrder_);
        return;
    }
    // A new column starts ascending, and a second click on the same column flips the order:
    // ascending, then descending.
    if (column != sortColumn_) {
        sortColumn_ = column;
        sortOrder_ = Qt::AscendingOrder;
    } else {
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    ascendente = sortOrder_ == Qt::AscendingOrder;
    emit sortIndicatorChanged(sortColumn_, sortOrder_);

    sorting = true;
    cancel_sort = false;
    emit busyChanged(true);
    model_.setHighlightedColumn(column);
    if (column == FileListModel::ColDuration) {
        // Lengths not read yet are read first, on the probe's workers; the sort runs when the
        // last one is known, unless it is cancelled meanwhile.
        for (int row = 0; row < model_.rowCount(); ++row) {
            const TFileListData &d = model_.entry(row);
            if (d.isMedia() && d.duration == 0) {
                // Every media file of unknown length is awaited, even if a Painted or Click
                // request is already pending. The answer clears it here whatever kind was
                // recorded.
                sortWaiting_.insert(d.path());
                requestDuration(d.path(), ProbeKind::Sort);
            }
        }
        if (!sortWaiting_.isEmpty())
            return;
    }
    // With no lengths missing, the sort runs at once.
    finishSort();
}

void FileBrowser::finishSort()
{
    model_.sortBy(sortColumn_, ascendente);
    // Sorting and cancelling share the reset, so the busy state and highlight clear the same way
    // on both paths.
    cancelSort();
}

void FileBrowser::cancelSort()
{
    // Answers arriving after this are still written to their rows, but they start no sort because
    // sorting is false.
    sortWaiting_.clear();
    model_.setHighlightedColumn(-1);
    emit busyChanged(false);
    sorting = false;
    cancel_sort = false;
}

// ---- probes --------------------------------------------------------------------------------

void FileBrowser::requestDuration(const QString &path, ProbeKind kind)
{
    // One request per path while it is pending, and the first kind recorded stays. A Painted
    // request later joined by Sort is still handled as Painted.
    if (pendingDuration_.contains(path))
        return;
    pendingDuration_.insert(path, kind);
    probe_.request(path, MediaProbe::Duration);
}

void FileBrowser::rowsShown(int first, int last)
{
    if (!le_duracao || first < 0)
        return;
    // last is clamped to the final row; when first is past it, the loop does nothing.
    last = qMin(last, model_.rowCount() - 1);
    for (int row = first; row <= last; ++row) {
        const TFileListData &d = model_.entry(row);
        if (d.isMedia() && d.duration == 0) {
            requestDuration(d.path(), ProbeKind::Painted);
        } else if (d.imgidx == TFileListData::Picture && d.size >= 0 && model_.pictureSize(row).isEmpty() &&
                   !pendingPicture_.contains(d.path())) {
            pendingPicture_.insert(d.path());
            probe_.request(d.path(), MediaProbe::PictureSize);
        }
    }
}

void FileBrowser::onProbed(const QString &path, MediaProbe::Kind kind, const ProbeResult &r)
{
    if (kind == MediaProbe::PictureSize) {
        if (!pendingPicture_.remove(path))
            return;
        const int row = model_.rowOf(path);
        if (row < 0)
            return;
        // A failed picture read sets the size to -1, so rowsShown does not ask for that file
        // again.
        if (r.status == ProbeResult::Ok)
            model_.setPictureSize(row, QStringLiteral("%1x%2").arg(r.width).arg(r.height));
        else
            model_.setSize(row, -1);
        return;
    }
    const auto it = pendingDuration_.constFind(path);
    if (it == pendingDuration_.cend())
        return; // not ours, or from before the last refresh
    const ProbeKind pk = *it;
    pendingDuration_.erase(it);
    const int row = model_.rowOf(path);
    if (row >= 0) {
        switch (r.status) {
        case ProbeResult::Ok:
            model_.setDuration(row, r.durationUs);
            break;
        case ProbeResult::NoDuration:
            // Only a painted row stores -1. For Click and Sort the length stays 0, so a later
            // paint asks again.
            if (pk == ProbeKind::Painted)
                model_.setDuration(row, -1);
            break;
        case ProbeResult::Failed:
            if (pk == ProbeKind::Click)
                model_.setSize(row, -1);
            else
                model_.setDuration(row, -1);
            break;
        }
    }
    // The path leaves sortWaiting_ even when its row is gone, so a vanished file cannot stall the
    // sort.
    if (sorting && sortWaiting_.remove(path) && sortWaiting_.isEmpty())
        finishSort();
}

} // namespace browser
