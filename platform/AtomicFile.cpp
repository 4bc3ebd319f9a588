#include "platform/AtomicFile.h"

#include "platform/FailureText.h"
#include "platform/TempFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

ssize_t SaveSystem::write(int fd, const char *data, size_t n)
{
    return ::write(fd, data, n);
}

int SaveSystem::fsync(int fd)
{
    return ::fsync(fd);
}

int SaveSystem::close(int fd)
{
    return ::close(fd);
}

int SaveSystem::rename(const char *from, const char *to)
{
    return ::rename(from, to);
}

SaveSystem &SaveSystem::real()
{
    static SaveSystem sys;
    return sys;
}

namespace
{

WriteResult failure(const QString &path, int err)
{
    return {false, QStringLiteral("Unable to write to %1: %2").arg(path, failureText(err))};
}

WriteResult notWritable(const QString &path)
{
    return {false, QStringLiteral("Existing file %1 is not writable").arg(path)};
}

// The rename would replace a file its mode forbids writing: root's access() allows anything, so
// a file without any write bit is refused by its mode.
bool writable(const QByteArray &name, const struct stat &st)
{
    return mayWrite(name, st.st_mode);
}

bool writeAll(SaveSystem &sys, int fd, const QByteArray &bytes, int &err)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = sys.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) { // no progress and no reason given: treat as a full disk
            err = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

TemporaryBeside::TemporaryBeside(const QString &target)
{
    fd_ = createTemporaryBeside(QFile::encodeName(target), 0666, path_);
    if (fd_ < 0) {
        err_ = errno;
        path_.clear();
    }
}

TemporaryBeside::~TemporaryBeside()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.constData());
    ::close(fd_);
}

QString TemporaryBeside::errorString() const
{
    return failureText(err_);
}

WriteResult checkWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {
    };
    if (::stat(name.constData(), &st) != 0 || writable(name, st))
        return {true, {}};
    return notWritable(path);
}

WriteResult writeFileAtomic(const QString &path, const QByteArray &bytes, SaveSystem &sys, Links links)
{
    QString realPath = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (links == Links::Refuse)
            return {false, QStringLiteral("Unable to write to %1: it is a symbolic link").arg(path)};
        // The file the link names is replaced and the link stays.
        const QString target = info.canonicalFilePath();
        realPath = target.isEmpty() ? info.symLinkTarget() : target;
    }
    const QByteArray target = QFile::encodeName(realPath);
    struct stat old {
    };
    const bool hadOld = ::stat(target.constData(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode))
        return failure(path, EISDIR); // never replace a pipe, device or folder with a file
    if (hadOld && !writable(target, old))
        return notWritable(path);

    sweepTemporaries(folderOf(target));

    QByteArray temp;
    const int fd = createTemporaryBeside(target, 0666, temp);
    if (fd < 0)
        return failure(path, errno);
    // The lock lives as long as any descriptor of the file: this one holds it until the file
    // has its final name, so no sweep takes it for a killed save's.
    const int lock = ::dup(fd);
    int err = 0;
    bool ok = writeAll(sys, fd, bytes, err);
    if (ok && hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && sys.fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (sys.close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && sys.rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok)
        ::unlink(temp.constData());
    if (lock >= 0)
        ::close(lock);
    if (!ok)
        return failure(path, err);
    // The rename itself lives in the folder: sync it too so a crash cannot undo it.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {true, {}};
}

bool mayWrite(const QByteArray &name, unsigned mode)
{
    return ::access(name.constData(), W_OK) == 0 && (mode & 0222) != 0;
}

} // namespace platform
