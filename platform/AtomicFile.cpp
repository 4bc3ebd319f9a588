#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
    return {
        false,
        QStringLiteral("Unable to write to %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)))};
}

// A new file of a unique name beside the target; created with 0666 so the umask applies as it
// does to any new file.
int createTemp(const QByteArray &target, QByteArray &tempName)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray base = slash >= 0 ? target.mid(slash + 1) : target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = dir + '.' + base.left(200) + ".tmp-" +
                   QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        int fd;
        do {
            fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

WriteResult writeFileAtomic(const QString &path, const QByteArray &bytes, SaveSystem &sys)
{
    // A link is followed, so the file it names is replaced and the link stays.
    QString realPath = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        realPath = target.isEmpty() ? info.symLinkTarget() : target;
    }
    const QByteArray target = QFile::encodeName(realPath);
    struct stat old {
    };
    const bool hadOld = ::stat(target.constData(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode))
        return failure(path, EINVAL); // never replace a pipe, device or folder with a file

    QByteArray temp;
    const int fd = createTemp(target, temp);
    if (fd < 0)
        return failure(path, errno);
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
    if (!ok) {
        ::unlink(temp.constData());
        return failure(path, err);
    }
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

} // namespace platform
