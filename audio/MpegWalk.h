#pragma once
// Exact length of an MPEG audio file (Layers I-III, MPEG 1, 2 and 2.5) from its frame headers
// alone: no decoder, no packets. The count is what FFmpeg's decoder yields, encoder delay and
// padding of a LAME tag trimmed as its MP3 demuxer trims them.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace audio::mpeg
{

struct Header {
    int version = 0; // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
    int layer = 0;   // 1..3
    int sampleRate = 0;
    int samplesPerFrame = 0;
    int size = 0; // bytes of the whole frame
    bool mono = false;
};

// The four header bytes at p; nothing for a reserved or free-format header.
std::optional<Header> parseHeader(const std::uint8_t *p);

struct Walk {
    int sampleRate = 0;
    int samplesPerFrame = 0;
    std::int64_t frames = 0;           // audio frames the decoder gets (an info frame it skips not counted)
    std::int64_t samples = 0;          // what a full decode yields
    bool vbrHeader = false;            // a Xing or VBRI header (not a constant-rate "Info" one)
    bool walked = false;               // false: the header's counts were trusted
    bool counted = true;               // false: headerOnly and no header to trust (frames, samples unknown)
    std::vector<std::int64_t> offsets; // file offset of every audio frame, when asked for
};

struct WalkOptions {
    bool wantOffsets = false; // walks even where the header could be trusted
    // Reads no further than the first frame: where no header can be trusted, counted is false.
    bool headerOnly = false;
    const std::atomic<bool> *cancel = nullptr; // nothing comes back once it is set
};

// fd is read with pread only. Nothing when no frame sequence starts within the first megabyte
// after the ID3v2 tags.
std::optional<Walk> walkFile(int fd, const WalkOptions &options);
inline std::optional<Walk> walkFile(int fd, bool wantOffsets)
{
    return walkFile(fd, WalkOptions{.wantOffsets = wantOffsets});
}

} // namespace audio::mpeg
