#pragma once
// The one way a media file reaches FFmpeg. The file is opened through the safe-open checks (a
// regular file, without blocking) and read through our own descriptor; nested opens are refused
// and no protocol is allowed, so a playlist, a concat list or a reference file cannot make a
// demuxer read anything but the file itself. Demuxers that open files by name are refused,
// except the picture demuxer on the named file alone. Reads and FFmpeg's own loops stop at a
// deadline and when the caller's cancel flag is set.
//
// Threads: one thread at a time uses an input; the cancel flag may be set from any thread.
#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVIOContext;
struct AVInputFormat;

namespace audio
{

struct MediaOpenOptions {
    // Try first the demuxer the name's extension suggests (for containers whose header check
    // refuses other content); content probing costs more than reading the header.
    bool guessByName = true;
    // How long opening and the stream analysis may take; zero: no limit.
    std::chrono::milliseconds deadline{10000};
    // Ends reads and FFmpeg's loops when set.
    const std::atomic<bool> *cancel = nullptr;
    // Bytes reads may take past a leading ID3v2 tag until the format is known (-1: no limit):
    // a file with no media in it (2 GB of zeros) is not read to its end.
    std::int64_t findFormatBudget = 8 * 1024 * 1024;
    // MPEG audio: seeks through the index built by a pre-scan, not the VBR table of contents.
    bool noToc = false;
};

enum class MediaOpenStatus {
    Ok,
    NotFound,    // missing, or no regular file (pipe, device, folder)
    Refused,     // a format that reads other files
    Interrupted, // past the deadline or cancelled
    BadFormat,   // no demuxer takes it
    NoMemory,
};

class MediaInput
{
public:
    // The file at nativePath (QFile::encodeName of the path), opened and its format found.
    static std::unique_ptr<MediaInput> open(const QByteArray &nativePath, const MediaOpenOptions &options,
                                            MediaOpenStatus &status);
    ~MediaInput();
    MediaInput(const MediaInput &) = delete;
    MediaInput &operator=(const MediaInput &) = delete;

    AVFormatContext *context() const { return fmt_; }
    int fd() const { return fd_; }
    // The format's stream analysis, under the deadline; false when it failed or was stopped.
    bool findStreamInfo();
    // The format is known: reads take what they need and the deadline ends (a file plays as long
    // as it lasts). The cancel flag still holds.
    void formatFound();
    // A new deadline from now (zero: none), e.g. for a length count on a worker.
    void setDeadline(std::chrono::milliseconds d);
    // True once a read or a loop was stopped by the deadline or the cancel flag.
    bool interrupted() const { return interrupted_; }

private:
    MediaInput() = default;
    bool openWith(const QByteArray &nativePath, const AVInputFormat *format, const MediaOpenOptions &options);
    void closeFormat();
    bool stop();
    static int read(void *opaque, std::uint8_t *buf, int size);
    static std::int64_t seek(void *opaque, std::int64_t offset, int whence);
    static int interrupt(void *opaque);

    int fd_ = -1;
    AVIOContext *io_ = nullptr;
    AVFormatContext *fmt_ = nullptr;
    std::int64_t budget_ = -1;
    std::int64_t startBudget_ = -1;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool> *cancel_ = nullptr;
    bool interrupted_ = false;
    bool refused_ = false;
};

// The demuxer a file's extension suggests, or null (the lenient MPEG audio and stream demuxers
// are left to content probing).
const AVInputFormat *demuxerForName(const QByteArray &nativePath);

} // namespace audio
