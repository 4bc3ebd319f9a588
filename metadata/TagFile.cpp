/*
 * Implements the cached reads of TagFile, the system-call versions of TagFileSystem's write steps,
 * and the helpers the writers combine with them. TagFile::open keeps one descriptor and the size
 * seen at open. readAt copies from the cached window when the range fits, reads directly for
 * requests of 8192 bytes or more, and otherwise refills the window starting at the requested
 * offset. Writers check userMayWrite, open through WritableFile and write with writeAllAt, with
 * every call going through the TagFileSystem they are given.
 */
#include "TagFile.h"

#include "platform/AtomicFile.h"
#include "platform/SafeOpen.h"
#include "platform/TempFiles.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metadata
{

namespace
{
constexpr qint64 kWindow = 8192;

// Repeats pread until n bytes arrive and retries on EINTR. A zero read (end of file) stops early
// and returns the short count; any other error returns -1, even after partial progress.
qint64 preadFully(int fd, char *buf, qint64 n, qint64 offset)
{
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, size_t(n - done), off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += r;
    }
    return done;
}
} // namespace

TagFile::~TagFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool TagFile::open(const QString &path)
{
    // Reopening closes the old descriptor and drops the cache, so no bytes of the previous file
    // are ever served.
    if (fd_ >= 0)
        ::close(fd_);
    window_.clear();
    // Only regular files: a named pipe would block the reader on open.
    platform::OpenedFile f = platform::openRegularFile(path);
    if (!f)
        return false;
    // The size is fixed here, and later reads are clamped to it even if the file changes length.
    size_ = f.file.size();
    fd_ = f.file.release();
    return true;
}

qint64 TagFile::readAt(qint64 offset, char *buf, qint64 n)
{
    if (fd_ < 0 || offset < 0 || n < 0)
        return -1;
    if (offset >= size_ || n == 0)
        return 0;
    n = qMin(n, size_ - offset);
    // Cache hit: the whole clamped range lies inside the window. An empty window never hits,
    // because n is above zero here.
    if (offset >= windowStart_ && offset + n <= windowStart_ + window_.size()) {
        std::memcpy(buf, window_.constData() + (offset - windowStart_), size_t(n));
        return n;
    }
    if (n >= kWindow)
        return preadFully(fd_, buf, n, offset);
    // Example: with a 20000-byte file, readAt(100, buf, 10) loads bytes 100 to 8291, and a later
    // readAt(5000, buf, 20) is a plain copy with no system call.
    window_.resize(qMin(kWindow, size_ - offset));
    const qint64 got = preadFully(fd_, window_.data(), window_.size(), offset);
    if (got < 0) {
        window_.clear();
        return -1;
    }
    window_.resize(got);
    windowStart_ = offset;
    // A refill that comes back short gives the caller fewer than n bytes.
    const qint64 m = qMin(n, got);
    std::memcpy(buf, window_.constData(), size_t(m));
    return m;
}

bool TagFile::readBytes(qint64 offset, qint64 n, QByteArray &out)
{
    out.resize(qMax<qint64>(0, qMin(n, size_ - offset)));
    const qint64 got = readAt(offset, out.data(), out.size());
    if (got < 0) {
        out.clear();
        return false;
    }
    out.resize(got);
    return true;
}

int TagFileSystem::openReadWrite(const QByteArray &path)
{
    return ::open(path.constData(), O_RDWR | O_CLOEXEC);
}

int TagFileSystem::createTemp(const QByteArray &beside, mode_t mode, QByteArray &created)
{
    return platform::createTemporaryBeside(beside, mode, created);
}

qint64 TagFileSystem::writeAt(int fd, const char *data, qint64 n, qint64 offset)
{
    ssize_t r;
    do {
        r = ::pwrite(fd, data, size_t(n), off_t(offset));
    } while (r < 0 && errno == EINTR);
    return r;
}

bool TagFileSystem::truncate(int fd, qint64 size)
{
    return ::ftruncate(fd, off_t(size)) == 0;
}
bool TagFileSystem::sync(int fd)
{
    return ::fsync(fd) == 0;
}
bool TagFileSystem::setMode(const QByteArray &path, mode_t mode)
{
    return ::chmod(path.constData(), mode) == 0;
}
bool TagFileSystem::rename(const QByteArray &from, const QByteArray &to)
{
    return ::rename(from.constData(), to.constData()) == 0;
}
void TagFileSystem::remove(const QByteArray &path)
{
    ::unlink(path.constData());
}
void TagFileSystem::close(int fd)
{
    ::close(fd);
}

TagFileSystem &TagFileSystem::system()
{
    // A function-local static, built on the first call and then shared by every caller.
    static TagFileSystem fs;
    return fs;
}

bool writeAllAt(TagFileSystem &fs, int fd, const char *data, qint64 n, qint64 offset)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 w = fs.writeAt(fd, data + done, n - done, offset + done);
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (w <= 0)
            return false;
        done += w;
    }
    return true;
}

bool userMayWrite(const QByteArray &path)
{
    struct stat st;
    // stat follows links and keeps its own errno on failure; only the type and write checks set
    // EACCES.
    if (::stat(path.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || !platform::mayWrite(path, st.st_mode)) {
        errno = EACCES;
        return false;
    }
    return true;
}

WritableFile::WritableFile(TagFileSystem &fs, const QByteArray &path) : fs_(fs)
{
    // Without permission fd_ stays -1, which callers see through fd().
    if (!userMayWrite(path))
        return;
    fd_ = fs_.openReadWrite(path);
    if (fd_ >= 0) {
        struct stat st;
        // size_ stays 0 unless fstat succeeds and reports a regular file.
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
            size_ = st.st_size;
    }
}

WritableFile::~WritableFile()
{
    if (fd_ >= 0)
        fs_.close(fd_);
}

} // namespace metadata
