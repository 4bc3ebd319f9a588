#include "browser/FolderScan.h"

#include "browser/FileListEntries.h"
#include "browser/FileListFilter.h"
#include "platform/Paths.h"

#include "platform/FileNames.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace browser
{

namespace folderscan
{

namespace
{

struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};

// Read with readdir, not QDir: QDir leaves out every name that is not UTF-8.
void scanFolder(const QString &folder, const Options &opt, const std::atomic<bool> &abort, const Sink &sink)
{
    const QString listed = QString::fromLatin1(mediakinds::kListedExtensions);
    const bool filtered = opt.mascara != QLatin1String("*.*");
    const QByteArray native = platform::encodePath(folder);

    const std::unique_ptr<DIR, DirCloser> dir(::opendir(native.constData()));
    if (!dir)
        return;
    if (!opt.recursivo && folder != QLatin1String("/") && ::access(native.constData(), R_OK) == 0)
        sink(fileentries::parentEntry(folder));

    QStringList subFolders;
    while (const dirent *e = ::readdir(dir.get())) {
        // Hidden (dot) names, "." and ".." included, are not listed.
        if (e->d_name[0] == '.')
            continue;
        // Links are followed (a dangling one is left out); special files are not listed.
        struct stat st {
        };
        if (::fstatat(::dirfd(dir.get()), e->d_name, &st, 0) != 0)
            continue;
        const QString name = platform::decodePath(QByteArray(e->d_name));
        if (S_ISDIR(st.st_mode)) {
            if (!opt.recursivo) {
                sink(fileentries::folderEntry(folder, name));
            } else {
                // A link to a folder may point back up the tree; the recursion stays on real folders.
                struct stat own {
                };
                if (::fstatat(::dirfd(dir.get()), e->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                    !S_ISLNK(own.st_mode))
                    subFolders << name;
            }
        } else if (S_ISREG(st.st_mode)) {
            if (filtered && !filelistfilter::passaFiltro(name, opt.mascara))
                continue;
            const QString ext = mediakinds::extensionOf(name);
            if (!ext.isEmpty() && mediakinds::inList(ext, listed))
                sink(fileentries::fileEntry(folder, name, ext, qint64(st.st_size),
                                            QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                                           st.st_mtim.tv_nsec / 1000000)));
        }
        if (abort)
            return;
    }
    if (!opt.recursivo)
        return;
    for (const QString &sub : subFolders) {
        scanFolder(folder + sub + QLatin1Char('/'), opt, abort, sink);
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
