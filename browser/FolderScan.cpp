#include "browser/FolderScan.h"

#include "browser/FileListEntries.h"
#include "browser/FileListFilter.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

namespace browser
{

namespace folderscan {

namespace {

// Hidden (dot) names and special files are left out by not asking for them.
constexpr QDir::Filters kEntries = QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot;

void scanFolder(const QString &folder, const Options &opt, const std::atomic<bool> &abort, const Sink &sink)
{
    const QString listed = QString::fromLatin1(mediakinds::kListedExtensions);
    const bool filtered = opt.mascara != QLatin1String("*.*");

    if (!opt.recursivo && folder != QLatin1String("/") && QFileInfo(folder).isReadable())
        sink(fileentries::parentEntry(folder));

    QDirIterator it(folder, kEntries);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (info.isDir()) {
            if (!opt.recursivo)
                sink(fileentries::folderEntry(folder, name));
        } else {
            if (filtered && !filelistfilter::passaFiltro(name, opt.mascara))
                continue;
            const QString ext = mediakinds::extensionOf(name);
            if (ext.isEmpty())
                continue;
            if (mediakinds::inList(ext, listed))
                sink(fileentries::fileEntry(folder, name, ext, info.size(), info.lastModified()));
        }
        if (abort)
            return;
    }
    if (abort || !opt.recursivo)
        return;

    QDirIterator sub(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (sub.hasNext()) {
        sub.next();
        // A link to a folder may point back up the tree; the recursion stays on real folders.
        if (sub.fileInfo().isSymLink())
            continue;
        scanFolder(folder + sub.fileName() + QLatin1Char('/'), opt, abort, sink);
        if (abort)
            return;
    }
}

} // namespace

void varre_pasta(const QString &pasta, const Options &opt, const std::atomic<bool> &abort, const Sink &sink)
{
    scanFolder(platform::addslash(platform::toNativeSeparators(pasta)), opt, abort, sink);
}

} // namespace folderscan

FolderScanWorker::FolderScanWorker(const std::atomic<bool> &abort, QObject *parent)
    : QObject(parent), abort_(abort)
{
    qRegisterMetaType<folderscan::Options>();
    qRegisterMetaType<QList<TFileListData>>();
}

void FolderScanWorker::scan(quint64 generation, const QString &pasta, const folderscan::Options &opt)
{
    // Batches are sent by count or by time, so a slow disk still shows progress and a fast one
    // does not flood the GUI thread with tiny calls.
    QList<TFileListData> pending;
    QElapsedTimer sinceSent;
    sinceSent.start();
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        emit batch(generation, pending);
        pending.clear();
        sinceSent.restart();
    };
    folderscan::varre_pasta(pasta, opt, abort_, [&](TFileListData &&d) {
        pending.append(std::move(d));
        if (pending.size() >= 500 || sinceSent.elapsed() >= 100)
            flush();
    });
    flush();
    emit finished(generation);
}

} // namespace browser
