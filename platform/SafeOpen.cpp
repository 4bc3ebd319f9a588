/*
 * Opens files with POSIX calls and hands back a descriptor only for a regular file within a size
 * cap, with an OpenStatus saying why otherwise. RegularFileOpener fills RegularFile's private
 * fields, and readSmallFile and readFileHead read through readAt, whose pread never moves the
 * descriptor's offset.
 */
#include "platform/SafeOpen.h"

#include "platform/FailureText.h"
#include "platform/FileNames.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Any errno not listed, such as EMFILE or EIO, becomes ReadError.
OpenStatus statusOf(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return OpenStatus::NotFound;
    case EACCES:
    case EPERM:
        return OpenStatus::NoPermission;
    case ELOOP:
        return OpenStatus::LinkLoop;
    case ENXIO: // a socket
    case ENODEV:
        return OpenStatus::NotRegular;
    default:
        return OpenStatus::ReadError;
    }
}

} // namespace

class RegularFileOpener
{
public:
    static OpenedFile open(const QByteArray &nativePath, qint64 maxSize)
    {
        OpenedFile r;
        // An embedded NUL would cut the name short at the C call, so such a path, like an empty
        // one, returns the default NotFound without opening anything.
        if (nativePath.isEmpty() || nativePath.contains('\0'))
            return r;
        int fd;
        do {
            // O_NONBLOCK keeps a FIFO with no writer from hanging the open, and O_NOCTTY keeps a
            // terminal from becoming the controlling one. The loop retries only on a signal
            // interruption.
            fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            r.status = statusOf(errno);
            return r;
        }
        // The descriptor is handed over at once, so each later failure drops it by assigning an
        // empty RegularFile, whose move assignment closes it.
        r.file.fd_ = fd;
        struct stat st {
        };
        if (::fstat(fd, &st) != 0) {
            r.file = RegularFile();
            r.status = OpenStatus::ReadError;
            return r;
        }
        // The descriptor is checked rather than the path, so the file tested is the one that will
        // be read even if the name is swapped meanwhile.
        if (!S_ISREG(st.st_mode)) {
            r.file = RegularFile();
            r.status = OpenStatus::NotRegular;
            return r;
        }
        // Regular files never block; reads stay plain so callers need not retry EAGAIN.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        r.file.size_ = st.st_size;
        if (maxSize >= 0 && st.st_size > maxSize) {
            r.file = RegularFile();
            r.status = OpenStatus::TooLarge;
            return r;
        }
        r.status = OpenStatus::Ok;
        return r;
    }
};

QString openStatusText(OpenStatus status)
{
    switch (status) {
    case OpenStatus::Ok:
        return {};
    case OpenStatus::NotFound:
        return failureText(ENOENT);
    case OpenStatus::NotRegular:
        return failureText(EISDIR);
    case OpenStatus::NoPermission:
        return failureText(EACCES);
    case OpenStatus::LinkLoop:
        return failureText(ELOOP);
    case OpenStatus::TooLarge:
        return failureText(EFBIG);
    case OpenStatus::ReadError:
        return QStringLiteral("File could not be read");
    }
    return {};
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

RegularFile::RegularFile(RegularFile &&other) noexcept : fd_(other.fd_), size_(other.size_)
{
    other.fd_ = -1;
}

// Closes what this object holds, then takes the other's descriptor and empties the other, so the
// descriptor is closed once. Self-assignment changes nothing.
RegularFile &RegularFile::operator=(RegularFile &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

int RegularFile::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool RegularFile::readAt(qint64 offset, qint64 n, QByteArray &out) const
{
    out.clear();
    if (fd_ < 0 || offset < 0 || n < 0)
        return false;
    // The buffer is sized to n and then shrunk to what arrived: asking for 100 bytes of a 40-byte
    // file gives 40 bytes and true.
    out.resize(n);
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, out.data() + done, size_t(n - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    out.resize(done);
    return true;
}

OpenedFile openRegularFile(const QByteArray &nativePath, qint64 maxSize)
{
    return RegularFileOpener::open(nativePath, maxSize);
}

OpenedFile openRegularFile(const QString &path, qint64 maxSize)
{
    return RegularFileOpener::open(encodePath(path), maxSize);
}

ReadFileResult readSmallFile(const QString &path, qint64 maxSize)
{
    ReadFileResult r;
    OpenedFile f = openRegularFile(path, maxSize);
    r.status = f.status;
    if (!f)
        return r;
    // One byte past the cap tells a file that grew since fstat from one that did not.
    const qint64 want = (maxSize >= 0 ? qMin(maxSize, f.file.size()) : f.file.size()) + 1;
    if (!f.file.readAt(0, want, r.bytes)) {
        r.status = OpenStatus::ReadError;
        return r;
    }
    // With maxSize 1024 and a 300-byte file it asks for 301 bytes and gets 300. Had the file grown
    // past 1024 since the fstat, it gets 1025 bytes and ends as TooLarge.
    if (maxSize >= 0 && r.bytes.size() > maxSize) {
        r.bytes.clear();
        r.status = OpenStatus::TooLarge;
    }
    return r;
}

ReadFileResult readFileHead(const QString &path, qint64 n)
{
    ReadFileResult r;
    OpenedFile f = openRegularFile(path);
    r.status = f.status;
    // The file is opened with no size cap. A failed open keeps its status and no bytes.
    if (f && !f.file.readAt(0, n, r.bytes))
        r.status = OpenStatus::ReadError;
    return r;
}

} // namespace platform
