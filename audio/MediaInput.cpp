/*
 * Opens a sound file for FFmpeg through an already opened descriptor and its own read and seek
 * callbacks, so the demuxer reads only this one file. open() tries the demuxer named by the file's
 * extension first, then probes the content; each try in openWith() rewinds the descriptor and
 * builds a fresh IO and format context. While the format is being found, read() spends a byte
 * budget counted from past any ID3v2 tag, and read() and interrupt() both stop on the cancel flag
 * or the deadline; formatFound() lifts both limits. The status tells an interruption and a refused
 * demuxer apart from a bad format.
 */
#include "audio/MediaInput.h"

#include "platform/SafeOpen.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace audio
{

namespace
{

// Size of the buffer handed to the AVIO context; it is reallocated inside FFmpeg, which is why
// closeFormat() frees io_->buffer.
constexpr int kIoBuffer = 64 * 1024;

// Set as io_open, so any demuxer asking to open another input by name gets a permission error.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

// Demuxers that fetch other files or streams by name: a playlist of local files (one a named
// pipe) would hold the reader for good. Nested opens are refused anyway; these are not even tried.
bool readsOtherFiles(const AVInputFormat *f)
{
    // A demuxer with no name cannot be judged, so it is refused like one that reads other files.
    if (!f || !f->name)
        return true;
    const QByteArray name(f->name);
    // The picture demuxer reads the named file through our reader when the name is no pattern.
    if (name == "image2")
        return false;
    // Such demuxers open their input themselves instead of reading through our IO context.
    if (f->flags & AVFMT_NOFILE)
        return true;
    for (const char *n : {"hls", "applehttp", "concat", "dash", "imf", "sdp", "rtsp", "rtp"})
        if (name == n)
            return true;
    return false;
}

// Length of a leading ID3v2 tag: bytes 6 to 9 carry seven bits each, plus 20. Example: 00 00 02 01
// gives 2<<7|1 = 257, so 277. Zero for a file under 10 bytes or without the tag.
std::int64_t leadingTagSize(int fd)
{
    unsigned char head[10];
    if (::pread(fd, head, sizeof head, 0) != sizeof head || std::memcmp(head, "ID3", 3) != 0)
        return 0;
    return 20 + (std::int64_t(head[6] & 0x7F) << 21 | std::int64_t(head[7] & 0x7F) << 14 |
                 std::int64_t(head[8] & 0x7F) << 7 | std::int64_t(head[9] & 0x7F));
}

} // namespace

const AVInputFormat *demuxerForName(const QByteArray &nativePath)
{
    // Looked up once: finding a demuxer by name walks the whole list.
    static const QHash<QByteArray, const AVInputFormat *> demuxers = [] {
        // Extension to demuxer name; a demuxer absent from this FFmpeg build is left out of the
        // table.
        const QList<QPair<const char *, const char *>> names{
            {"flac", "flac"}, {"ogg", "ogg"}, {"opus", "ogg"}, {"ogm", "ogg"}, {"wav", "wav"},
            {"m4a", "mov"},   {"mp4", "mov"}, {"mov", "mov"},  {"3gp", "mov"}, {"aif", "aiff"},
            {"aiff", "aiff"}, {"wma", "asf"}, {"asf", "asf"},  {"wmv", "asf"}, {"mkv", "matroska"},
            {"avi", "avi"},   {"wv", "wv"},
        };
        QHash<QByteArray, const AVInputFormat *> h;
        for (const auto &[ext, name] : names)
            if (const AVInputFormat *f = av_find_input_format(name))
                h.insert(QByteArray(ext), f);
        return h;
    }();
    // A dot followed by a slash belongs to a directory. Example: "/a.b/track" gives nothing,
    // "Song.FLAC" looks up "flac".
    const qsizetype dot = nativePath.lastIndexOf('.');
    if (dot < 0 || nativePath.indexOf('/', dot) >= 0)
        return nullptr;
    return demuxers.value(nativePath.mid(dot + 1).toLower());
}

std::unique_ptr<MediaInput> MediaInput::open(const QByteArray &nativePath, const MediaOpenOptions &options,
                                             MediaOpenStatus &status)
{
    // Stays NotFound when the path does not open as a regular file.
    status = MediaOpenStatus::NotFound;
    platform::OpenedFile opened = platform::openRegularFile(nativePath);
    if (!opened)
        return nullptr;
    std::unique_ptr<MediaInput> in(new MediaInput);
    in->fd_ = opened.file.release();
    in->cancel_ = options.cancel;
    in->setDeadline(options.deadline);
    // A negative budget means unlimited; otherwise it is counted past the ID3v2 tag, so a large
    // tag does not use it up.
    in->startBudget_ = options.findFormatBudget < 0 ? -1 : leadingTagSize(in->fd_) + options.findFormatBudget;

    const AVInputFormat *guess = options.guessByName ? demuxerForName(nativePath) : nullptr;
    bool ok = guess && in->openWith(nativePath, guess, options);
    // A file whose content does not match its name is probed after all.
    if (!ok && !in->interrupted_)
        ok = in->openWith(nativePath, nullptr, options);
    if (!ok) {
        // Interruption outranks refusal, which outranks a plain bad format.
        status = in->interrupted_ ? MediaOpenStatus::Interrupted
                 : in->refused_   ? MediaOpenStatus::Refused
                                  : MediaOpenStatus::BadFormat;
        return nullptr;
    }
    status = MediaOpenStatus::Ok;
    return in;
}

MediaInput::~MediaInput()
{
    closeFormat();
    if (fd_ >= 0)
        ::close(fd_);
}

void MediaInput::closeFormat()
{
    avformat_close_input(&fmt_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

bool MediaInput::openWith(const QByteArray &nativePath, const AVInputFormat *format,
                          const MediaOpenOptions &options)
{
    closeFormat();
    refused_ = false;
    // The previous try has already read from the descriptor.
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        return false;
    // Every try gets the full budget again.
    budget_ = startBudget_;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBuffer));
    if (!buffer)
        return false;
    io_ = avio_alloc_context(buffer, kIoBuffer, 0, this, &MediaInput::read, nullptr, &MediaInput::seek);
    if (!io_) {
        av_free(buffer);
        return false;
    }
    fmt_ = avformat_alloc_context();
    if (!fmt_)
        return false;
    fmt_->pb = io_;
    // Marks the IO context as ours, so closing the format leaves io_ for closeFormat() to free.
    fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    fmt_->io_open = refuseNestedOpen;
    // Demuxers that open nested inputs themselves inherit this list: no protocol at all.
    fmt_->protocol_whitelist = av_strdup("none");
    fmt_->interrupt_callback = {&MediaInput::interrupt, this};

    if (!format) {
        // Found here rather than inside the open, so a refused demuxer never reads its header.
        if (av_probe_input_buffer2(io_, &format, nativePath.constData(), fmt_, 0, fmt_->format_probesize) <
                0 ||
            !format) {
            closeFormat();
            return false;
        }
    }
    if (readsOtherFiles(format)) {
        refused_ = true;
        closeFormat();
        return false;
    }
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "pattern_type", "none", 0); // a "%d" in a name stays literal
    if (options.noToc)
        av_dict_set(&opts, "usetoc", "0", 0);
    const int rc = avformat_open_input(&fmt_, nativePath.constData(), format, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        fmt_ = nullptr; // freed by the failed open
        closeFormat();
        return false;
    }
    return true;
}

bool MediaInput::findStreamInfo()
{
    // An interrupted stream-info pass can still return success, so the latched flag is checked as
    // well.
    return fmt_ && avformat_find_stream_info(fmt_, nullptr) >= 0 && !interrupted_;
}

void MediaInput::formatFound()
{
    budget_ = -1;
    deadline_ = std::chrono::steady_clock::time_point::max();
}

void MediaInput::setDeadline(std::chrono::milliseconds d)
{
    // Zero or a negative duration means no deadline.
    deadline_ =
        d.count() > 0 ? std::chrono::steady_clock::now() + d : std::chrono::steady_clock::time_point::max();
}

bool MediaInput::stop()
{
    // Once set, interruption is never cleared.
    if (interrupted_)
        return true;
    if ((cancel_ && cancel_->load(std::memory_order_relaxed)) ||
        (deadline_ != std::chrono::steady_clock::time_point::max() &&
         std::chrono::steady_clock::now() > deadline_))
        interrupted_ = true;
    return interrupted_;
}

int MediaInput::interrupt(void *opaque)
{
    return static_cast<MediaInput *>(opaque)->stop() ? 1 : 0;
}

int MediaInput::read(void *opaque, std::uint8_t *buf, int size)
{
    auto *in = static_cast<MediaInput *>(opaque);
    if (in->stop())
        return AVERROR_EXIT;
    // A spent budget ends detection as invalid data; a positive one clips the request. Example:
    // budget 1000, size 65536 reads at most 1000 bytes.
    if (in->budget_ == 0)
        return AVERROR_INVALIDDATA;
    if (in->budget_ > 0)
        size = static_cast<int>(std::min<std::int64_t>(size, in->budget_));
    // Retried only when a signal interrupts the read.
    for (;;) {
        const ssize_t n = ::read(in->fd_, buf, static_cast<size_t>(size));
        if (n > 0) {
            if (in->budget_ > 0)
                in->budget_ -= n;
            return static_cast<int>(n);
        }
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

std::int64_t MediaInput::seek(void *opaque, std::int64_t offset, int whence)
{
    const int fd = static_cast<MediaInput *>(opaque)->fd_;
    // A size query is answered by fstat without moving the file offset.
    if (whence & AVSEEK_SIZE) {
        struct stat st {
        };
        return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
    }
    // The force bit is only a hint, so it is stripped before whence goes to lseek.
    whence &= ~AVSEEK_FORCE;
    const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? AVERROR(errno) : static_cast<std::int64_t>(r);
}

} // namespace audio
