#pragma once
// The one length of a sound file that the engine, the browser and the carts share: what a full
// decode yields (within one codec frame), found without decoding. MPEG audio: a frame-header
// walk. FLAC, Ogg (Vorbis, Opus), WAV, AIFF, ASF (WMA) and MP4 (M4A): a short header read, no
// demuxer. Other
// containers: their own figure through FFmpeg's demuxer. Where a container holds no exact figure
// (raw AAC, AC3, a FLAC without a sample count, an Ogg without its last page) only counting
// packets tells, which countLength() does and callers run on a worker.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

struct AVFormatContext;

namespace audio
{

struct FileLength {
    std::int64_t samples = 0; // at sampleRate
    int sampleRate = 0;
    bool exact = false; // false: an estimate that counting packets would correct

    // Frames at the engine's 44100 Hz.
    std::int64_t frames44100() const;
    std::int64_t microseconds() const;
};

// Header reads only, by content (not by name): MPEG audio, FLAC, Ogg, WAV, AIFF, ASF, MP4. Nothing for any
// other file. MPEG audio is searched for past junk only when mpegByName says the file is named
// so; otherwise it must start right after the ID3v2 tags. Opens without blocking and refuses
// anything but a regular file.
std::optional<FileLength> readHeaderLength(const std::string &path, bool mpegByName = false);
// The same on an open descriptor (read with pread only).
std::optional<FileLength> readHeaderLength(int fd, bool mpegByName = false);

// The figure of an opened demuxer for stream `stream`, exact where the container's is.
std::optional<FileLength> containerLength(const AVFormatContext *fmt, int stream);

// Counts the file's packets (decoding only where packets carry no duration); blocking, for a
// worker. Nothing when cancelled or unreadable.
std::optional<FileLength> countLength(const std::string &path, const std::atomic<bool> *cancel = nullptr);

// The figure of FFmpeg's demuxer alone (no decoder), exact where the container's is.
std::optional<FileLength> demuxerLength(const std::string &path, const std::atomic<bool> *cancel = nullptr);

// What the browser and the carts ask: header read, else the demuxer's figure, else the count.
// Blocking; call it on a worker. Nothing when cancelled.
std::optional<FileLength> exactLength(const std::string &path, const std::atomic<bool> *cancel = nullptr);

} // namespace audio
