#pragma once
// One audio file read through FFmpeg and delivered as 44100 Hz interleaved stereo float.
// Not thread-safe: one thread at a time (the stream's worker, or the caller holding its lock).
#include "audio/FileLength.h"
#include "audio/System.h"

#include <atomic>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace audio
{

class MediaInput;

class Decoder
{
public:
    // Only the named file is read: nested opens (playlists, references) are refused.
    static std::unique_ptr<Decoder> open(const std::string &path, bool prescan, Error &error);
    // walkLater: an MPEG file without a header to trust opens with the container's estimate and
    // walkPending(); walkLength() then gives the exact figure. cancel stops the open.
    static std::unique_ptr<Decoder> open(const std::string &path, bool prescan, Error &error,
                                         const std::atomic<bool> *cancel, bool walkLater);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Opens the file and counts its packets (decoding only where packets carry no duration).
    static std::optional<FileLength> count(const std::string &path, const std::atomic<bool> *cancel);

    // Frames at 44100 Hz as a full decode yields them, or the container's estimate where only
    // count() can tell (exactLength() false). The pre-scan adds a seek index for MPEG audio.
    std::int64_t lengthFrames() const { return lengthFrames_; }
    bool exactLength() const { return exactLength_; }
    bool walkPending() const { return walkPending_; }
    // The frame-header walk left for later. Reads only through its own pread calls, so it may
    // run on another thread while this decoder decodes. Nothing when cancelled.
    std::optional<FileLength> walkLength(const std::atomic<bool> *cancel) const;
    const FileLength &fileLength() const { return fileLength_; }

    // Fills up to maxFrames frames; fewer only at the end of the file.
    int read(float *out, int maxFrames);
    // Sample-exact where the container's timestamps are (PCM, pre-scanned files).
    bool seek(std::int64_t frame);

private:
    Decoder() = default;
    bool openFile(const std::string &path, bool prescan, Error &error, bool decodeFirst = true,
                  const std::atomic<bool> *cancel = nullptr, bool walkLater = false);
    void measure(bool prescan, bool walkLater);
    std::optional<std::int64_t> countPackets(const std::atomic<bool> *cancel);
    bool decodeMore();
    void convert(AVFrame *frame, int offset);
    bool setupResampler(AVFrame *frame);
    void flushResampler();

    std::unique_ptr<audio::MediaInput> input_;
    AVFormatContext *fmt_ = nullptr; // input_'s
    AVCodecContext *codec_ = nullptr;
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    SwrContext *swr_ = nullptr;
    int swrInRate_ = 0, swrInFormat_ = -1, swrInChannels_ = 0, swrOutChannels_ = 0;
    int streamIndex_ = -1;
    int srcRate_ = 0;
    std::int64_t startPts_ = 0;

    FileLength fileLength_;
    std::int64_t lengthFrames_ = 0;
    bool exactLength_ = false;
    bool walkPending_ = false;
    int fd_ = -1;                    // input_'s, for the walk left for later
    std::int64_t outPos_ = 0;        // frames at 44100 handed out so far
    std::int64_t discardUntil_ = -1; // source sample to reach after a seek
    bool sentEof_ = false;
    bool drained_ = false;
    bool decodedAny_ = false;

    std::vector<float> pending_; // converted stereo frames not yet read
    std::size_t pendingPos_ = 0; // in floats
    std::vector<float> convertBuf_;
};

} // namespace audio
