#include "platform/WavDuration.h"

#include "platform/SafeOpen.h"

#include <QFile>

#include <array>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

class Fd
{
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

quint32 le32(const unsigned char *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const unsigned char *p)
{
    return quint16(p[0] | p[1] << 8);
}

bool readAt(int fd, qint64 offset, unsigned char *buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buf + done, n - done, off_t(offset + qint64(done)));
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// Sample formats the PCM decoders read as fixed-size frames.
bool plainSamples(quint16 tag, const unsigned char *fmt, quint32 fmtSize)
{
    constexpr quint16 kPcm = 1, kFloat = 3, kALaw = 6, kMuLaw = 7, kExtensible = 0xFFFE;
    if (tag == kPcm || tag == kFloat || tag == kALaw || tag == kMuLaw)
        return true;
    if (tag != kExtensible || fmtSize < 40)
        return false;
    // The sub-format GUID: its first two bytes are the plain tag, the rest the fixed suffix.
    static const unsigned char suffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    const quint16 sub = le16(fmt + 24);
    return (sub == kPcm || sub == kFloat) && std::memcmp(fmt + 26, suffix, sizeof suffix) == 0;
}

} // namespace

std::optional<qint64> wavDurationUs(const QString &path)
{
    // A FIFO named like a WAV is refused before any read could hold the worker.
    const OpenedFile file = openRegularFile(path);
    if (!file)
        return std::nullopt;
    const std::optional<WavFrames> f = wavFrames(file.file.fd());
    if (!f)
        return std::nullopt;
    return framesToUs(f->frames, f->rate);
}

std::optional<qint64> framesToUs(qint64 frames, int rate)
{
    if (frames < 0 || rate <= 0)
        return std::nullopt;
    // Whole seconds and the rest apart, so only a length past 292,000 years can overflow.
    qint64 us = 0;
    if (__builtin_mul_overflow(frames / rate, qint64(1'000'000), &us) ||
        __builtin_add_overflow(us, (frames % rate) * 1'000'000 / rate, &us))
        return std::nullopt;
    return us;
}

std::optional<WavFrames> wavFrames(int fdNumber)
{
    struct Borrowed {
        int fd;
        int get() const { return fd; }
    } fd{fdNumber};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const qint64 fileSize = st.st_size;

    unsigned char head[12];
    if (!readAt(fd.get(), 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;

    // Walks the chunks until both "fmt " and "data" are known; a bounded number, so a file of
    // tiny chunks cannot keep a worker busy.
    std::array<unsigned char, 40> fmt{};
    bool haveFmt = false;
    qint64 dataOffset = -1;
    quint32 dataSize = 0;
    qint64 pos = 12;
    for (int chunks = 0; chunks < 256 && !(haveFmt && dataOffset >= 0); ++chunks) {
        unsigned char ch[8];
        if (pos + 8 > fileSize || !readAt(fd.get(), pos, ch, sizeof ch))
            return std::nullopt;
        const quint32 size = le32(ch + 4);
        const qint64 body = pos + 8;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            if (haveFmt || size < 16 || body + size > fileSize)
                return std::nullopt;
            const size_t n = qMin<size_t>(size, fmt.size());
            if (!readAt(fd.get(), body, fmt.data(), n))
                return std::nullopt;
            if (!plainSamples(le16(fmt.data()), fmt.data(), size))
                return std::nullopt;
            haveFmt = true;
        } else if (std::memcmp(ch, "data", 4) == 0) {
            dataOffset = body;
            dataSize = size;
            if (haveFmt)
                break;
        }
        pos = body + qint64(size) + (size & 1); // chunks are padded to even sizes
    }
    if (!haveFmt || dataOffset < 0)
        return std::nullopt;

    const quint16 channels = le16(fmt.data() + 2);
    const quint32 rate = le32(fmt.data() + 4);
    const quint16 blockAlign = le16(fmt.data() + 12);
    const quint16 bits = le16(fmt.data() + 14);
    // Samples narrower than a byte share bytes, so frames are not bytes / block size.
    if (channels == 0 || rate == 0 || rate > 0x7FFFFFFFu || bits < 8 || bits > 64 ||
        blockAlign != channels * ((bits + 7) / 8))
        return std::nullopt;

    // A size of 0 or 0xFFFFFFFF is what a recorder leaves when it never finished the header:
    // the samples run to the end of the file, as the decoder reads them.
    const qint64 available = qMax<qint64>(0, fileSize - dataOffset);
    const qint64 bytes =
        (dataSize == 0 || dataSize == 0xFFFFFFFFu) ? available : qMin<qint64>(dataSize, available);
    const qint64 frames = bytes / blockAlign;
    if (frames <= 0)
        return std::nullopt;
    return WavFrames{frames, int(rate)};
}

} // namespace platform
