#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// "dir/" and the prefix of every temporary name a save of target uses: ".<name>.tmp-".
void tempParts(const QByteArray &target, QByteArray &dir, QByteArray &prefix)
{
    const qsizetype slash = target.lastIndexOf('/');
    dir = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray base = slash >= 0 ? target.mid(slash + 1) : target;
    prefix = '.' + base.left(200) + ".tmp-";
}

// A new file of a unique name beside the target; created with 0666 so the umask applies as it
// does to any new file. It is locked for as long as it is open, which tells a running save's
// file from a killed one's.
int createTemp(const QByteArray &target, QByteArray &tempName)
{
    QByteArray dir, prefix;
    tempParts(target, dir, prefix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = dir + prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        int fd;
        do {
            fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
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

TemporaryBeside::TemporaryBeside(const QString &target)
{
    fd_ = createTemp(QFile::encodeName(target), path_);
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
    return QString::fromLocal8Bit(std::strerror(err_));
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

void removeStaleTemporaries(const QByteArray &target)
{
    QByteArray dir, prefix;
    tempParts(target, dir, prefix);
    const int dfd = ::open(dir.isEmpty() ? "." : dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    DIR *d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return;
    }
    const auto ours = [&prefix](const char *name) {
        const size_t n = std::strlen(name);
        if (n <= size_t(prefix.size()) || std::memcmp(name, prefix.constData(), size_t(prefix.size())) != 0)
            return false;
        for (const char *c = name + prefix.size(); *c; ++c)
            if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
                return false;
        return true;
    };
    while (const dirent *e = ::readdir(d)) {
        if (!ours(e->d_name))
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {
        };
        // A save still running holds its file locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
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
        return failure(path, EINVAL); // never replace a pipe, device or folder with a file
    if (hadOld && !writable(target, old))
        return notWritable(path);

    removeStaleTemporaries(target);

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

bool mayWrite(const QByteArray &name, unsigned mode)
{
    return ::access(name.constData(), W_OK) == 0 && (mode & 0222) != 0;
}

} // namespace platform
