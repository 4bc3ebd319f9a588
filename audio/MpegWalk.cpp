#include "audio/MpegWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace audio::mpeg
{

namespace
{

constexpr int kBitRates[2][3][16] = {
    // MPEG 1: Layer I, II, III
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    // MPEG 2 and 2.5
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

constexpr std::int64_t kFirstFrameSearch = 1 << 20;
constexpr std::size_t kWindow = 256 * 1024;
// What FFmpeg's MP3 demuxer adds to a LAME tag's encoder delay (the decoder's own delay + 1).
constexpr int kDecoderDelay = 529;

std::uint32_t be32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// A sliding view of the file: at(pos, n) holds n bytes from pos, or null past the end. Reads
// start small (a header look costs one short read) and grow while the walk goes on. (A mapping
// costs more than these copies for files of a few hundred kilobytes.)
class Window
{
public:
    Window(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    const std::uint8_t *at(std::int64_t pos, std::int64_t n)
    {
        if (pos >= start_ && pos + n <= start_ + len_ && pos >= 0)
            return buf_.data() + (pos - start_);
        if (pos < 0 || n > std::int64_t(kWindow) || pos + n > size_)
            return nullptr;
        // Reading on from where the last read ended: a walk, so read more at once.
        if (pos >= start_ && pos <= start_ + len_ && len_ > 0)
            chunk_ = std::min<std::int64_t>(kWindow, chunk_ * 4);
        const std::int64_t want = std::min(std::max(chunk_, n), size_ - pos);
        if (std::int64_t(buf_.size()) < want)
            buf_.resize(std::size_t(want));
        std::int64_t done = 0;
        while (done < want) {
            const ssize_t got = ::pread(fd_, buf_.data() + done, std::size_t(want - done), off_t(pos + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        start_ = pos;
        len_ = done;
        if (done < n)
            return nullptr;
        return buf_.data();
    }

private:
    int fd_;
    std::int64_t size_;
    std::vector<std::uint8_t> buf_;
    std::int64_t chunk_ = 4096;
    std::int64_t start_ = 0;
    std::int64_t len_ = 0;
};

// Version, layer and sample rate: what every frame of one stream shares.
bool consistent(const std::uint8_t *a, const std::uint8_t *b)
{
    return (be32(a) & 0xFFFE0C00u) == (be32(b) & 0xFFFE0C00u);
}

// Where the audio ends: before an ID3v1 tag, an APE tag and a Lyrics3 v2 block, in any order.
std::int64_t audioEnd(Window &w, std::int64_t start, std::int64_t size)
{
    std::int64_t end = size;
    for (bool changed = true; changed;) {
        changed = false;
        if (end - 128 >= start) {
            if (const std::uint8_t *p = w.at(end - 128, 3); p && std::memcmp(p, "TAG", 3) == 0) {
                end -= 128;
                changed = true;
            }
        }
        if (end - 32 >= start) {
            if (const std::uint8_t *p = w.at(end - 32, 32); p && std::memcmp(p, "APETAGEX", 8) == 0) {
                const std::int64_t total =
                    std::int64_t(le32(p + 12)) + ((le32(p + 20) & 0x80000000u) ? 32 : 0);
                if (total >= 32 && total <= end - start) {
                    end -= total;
                    changed = true;
                }
            }
        }
        if (end - 15 >= start) {
            if (const std::uint8_t *p = w.at(end - 15, 15); p && std::memcmp(p + 6, "LYRICS200", 9) == 0) {
                std::int64_t len = 0;
                bool digits = true;
                for (int i = 0; i < 6; ++i) {
                    digits = digits && p[i] >= '0' && p[i] <= '9';
                    len = len * 10 + (p[i] - '0');
                }
                if (digits && len + 15 <= end - start) {
                    end -= len + 15;
                    changed = true;
                }
            }
        }
    }
    return end;
}

// A frame header at pos that the next frame confirms (or that ends the audio exactly).
bool confirmed(Window &w, std::int64_t pos, std::int64_t end, const std::uint8_t *model)
{
    const std::uint8_t *p = w.at(pos, 4);
    if (!p || pos + 4 > end)
        return false;
    const auto h = parseHeader(p);
    if (!h || (model && !consistent(p, model)))
        return false;
    const std::int64_t next = pos + h->size;
    if (next == end)
        return true;
    std::uint8_t here[4];
    std::memcpy(here, p, 4);
    const std::uint8_t *q = w.at(next, 4);
    return q && next + 4 <= end && parseHeader(q) && consistent(q, here);
}

struct InfoTag {
    bool found = false;
    bool vbr = false; // "Xing" or "VBRI"
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;
    bool lame = false;
    int startPad = 0;
    int endPad = 0;
};

// The Xing/Info (with a LAME tag) or VBRI header of the first frame, read where FFmpeg reads it.
InfoTag readInfo(const std::uint8_t *f, const Header &h)
{
    InfoTag t;
    const int x = 4 + (h.version == 3 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17));
    if (x + 8 <= h.size && (std::memcmp(f + x, "Xing", 4) == 0 || std::memcmp(f + x, "Info", 4) == 0)) {
        t.found = true;
        t.vbr = std::memcmp(f + x, "Xing", 4) == 0;
        const std::uint32_t flags = be32(f + x + 4);
        int q = x + 8;
        if ((flags & 1) && q + 4 <= h.size)
            t.frames = be32(f + q), q += 4;
        if ((flags & 2) && q + 4 <= h.size)
            t.bytes = be32(f + q), q += 4;
        if (flags & 4)
            q += 100;
        if (flags & 8)
            q += 4;
        if (q + 24 <= h.size && (std::memcmp(f + q, "LAME", 4) == 0 || std::memcmp(f + q, "Lavf", 4) == 0 ||
                                 std::memcmp(f + q, "Lavc", 4) == 0)) {
            const std::uint32_t v =
                std::uint32_t(f[q + 21]) << 16 | std::uint32_t(f[q + 22]) << 8 | f[q + 23];
            t.lame = true;
            t.startPad = int(v >> 12);
            t.endPad = int(v & 4095);
        }
    }
    if (36 + 18 <= h.size && std::memcmp(f + 36, "VBRI", 4) == 0 && f[40] == 0 && f[41] == 1) {
        t.found = true;
        t.vbr = true;
        t.bytes = be32(f + 46);
        t.frames = be32(f + 50);
    }
    return t;
}

} // namespace

std::optional<Header> parseHeader(const std::uint8_t *p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int rateIndex = (p[2] >> 2) & 3;
    const int bitIndex = p[2] >> 4;
    if (version == 1 || layerBits == 0 || rateIndex == 3 || bitIndex == 0 || bitIndex == 15)
        return std::nullopt;
    Header h;
    h.version = version;
    h.layer = 4 - layerBits;
    h.sampleRate = kRates[version][rateIndex];
    h.mono = (p[3] >> 6) == 3;
    const int bitRate = kBitRates[version == 3 ? 0 : 1][h.layer - 1][bitIndex] * 1000;
    const int padding = (p[2] >> 1) & 1;
    if (h.layer == 1) {
        h.samplesPerFrame = 384;
        h.size = (12 * bitRate / h.sampleRate + padding) * 4;
    } else if (h.layer == 2 || version == 3) {
        h.samplesPerFrame = 1152;
        h.size = 144 * bitRate / h.sampleRate + padding;
    } else {
        h.samplesPerFrame = 576;
        h.size = 72 * bitRate / h.sampleRate + padding;
    }
    return h;
}

std::optional<Walk> walkFile(int fd, const WalkOptions &options)
{
    const bool wantOffsets = options.wantOffsets;
    const auto cancelled = [&options] {
        return options.cancel && options.cancel->load(std::memory_order_relaxed);
    };
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const std::int64_t size = st.st_size;
    Window w(fd, size);

    // ID3v2 tags, one after another, as FFmpeg skips them.
    std::int64_t start = 0;
    while (const std::uint8_t *p = w.at(start, 10)) {
        if (std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF ||
            ((p[6] | p[7] | p[8] | p[9]) & 0x80))
            break;
        const std::int64_t body = std::int64_t(p[6]) << 21 | std::int64_t(p[7]) << 14 | p[8] << 7 | p[9];
        start += 10 + body + ((p[5] & 0x10) ? 10 : 0);
    }
    const std::int64_t end = audioEnd(w, start, size);

    std::int64_t first = start;
    const std::int64_t searchEnd = std::min(end, start + kFirstFrameSearch);
    while (first < searchEnd && !confirmed(w, first, end, nullptr))
        ++first;
    if (first >= searchEnd)
        return std::nullopt;
    std::uint8_t model[4];
    std::memcpy(model, w.at(first, 4), 4);
    const Header h = *parseHeader(model);

    Walk r;
    r.sampleRate = h.sampleRate;
    r.samplesPerFrame = h.samplesPerFrame;
    InfoTag info;
    if (const std::uint8_t *f = w.at(first, h.size); f && first + h.size <= end)
        info = readInfo(f, h);
    r.vbrHeader = info.vbr;
    // FFmpeg hands an info frame with no counts to the decoder, which makes silence of it.
    const bool skipInfo = info.found && (info.frames || info.bytes);
    const std::int64_t audioStart = skipInfo ? first + h.size : first;
    const std::int64_t audioBytes = end - first;
    // A header left from an earlier, longer file may still name this file's size: no more
    // frames than the bytes hold at the lowest bit rate are believed.
    std::uint8_t lowest[4] = {model[0], model[1], std::uint8_t((1 << 4) | (model[2] & 0x0C)), model[3]};
    const int minFrame = parseHeader(lowest) ? parseHeader(lowest)->size : 0;
    const bool plausible = minFrame > 0 && std::int64_t(info.frames) <= audioBytes / minFrame + 1;
    const bool trusted = info.frames > 0 && plausible && (info.bytes == audioBytes || info.bytes == end);

    std::int64_t frames = 0;
    if (trusted && !wantOffsets) {
        frames = info.frames;
    } else if (options.headerOnly) {
        r.counted = false;
        return r;
    } else {
        r.walked = true;
        const std::uint32_t modelBits = be32(model) & 0xFFFE0C00u;
        int sizes[16][2] = {};
        for (int index = 0; index < 16; ++index)
            for (int pad = 0; pad < 2; ++pad) {
                std::uint8_t b[4] = {model[0], model[1],
                                     std::uint8_t((index << 4) | (model[2] & 0x0C) | (pad << 1)), model[3]};
                if (const auto hh = parseHeader(b))
                    sizes[index][pad] = hh->size;
            }
        std::int64_t lost = 0;
        std::int64_t pos = audioStart;
        for (std::int64_t checked = pos; pos + 4 <= end;) {
            // A cancel is seen every megabyte or so: a worker that is told to stop does so at once.
            if (pos - checked >= (1 << 20)) {
                if (cancelled())
                    return std::nullopt;
                checked = pos;
            }
            const std::uint8_t *p = w.at(pos, 4);
            if (!p)
                break;
            // Frames of one stream differ only in bit rate and padding: their sizes come from a
            // table made from the first frame.
            const int size = (be32(p) & 0xFFFE0C00u) == modelBits ? sizes[p[2] >> 4][(p[2] >> 1) & 1] : 0;
            if (size > 0) {
                if (wantOffsets)
                    r.offsets.push_back(pos);
                ++frames;
                // A last frame cut short still decodes (to a frame of its own length).
                pos += size;
                continue;
            }
            // Junk: the next header that its follower confirms. FFmpeg's parser loses the frame
            // after a run of junk that is not all zeros.
            bool zeros = true;
            while (pos + 4 <= end) {
                // The byte is taken before confirmed() reads on: a read may move the window.
                const std::uint8_t *q = w.at(pos, 1);
                if (!q)
                    break;
                const bool zero = *q == 0;
                if (confirmed(w, pos, end, model))
                    break;
                zeros = zeros && zero;
                ++pos;
            }
            if (!zeros && pos + 4 <= end)
                lost += 1;
        }
        frames = std::max<std::int64_t>(0, frames - lost);
    }
    r.frames = frames;

    // FFmpeg's trims: the LAME tag's delay (plus the decoder's) from the start; its padding from
    // the frame the header counts as the last, with frames past that count left alone.
    const std::int64_t spf = h.samplesPerFrame;
    std::int64_t samples = frames * spf;
    if (info.lame) {
        const std::int64_t skip = info.startPad + kDecoderDelay;
        if (info.frames > 0) {
            const std::int64_t firstDiscard = std::int64_t(info.frames) * spf - info.endPad + kDecoderDelay;
            const std::int64_t lastDiscard = std::int64_t(info.frames) * spf;
            if (firstDiscard < lastDiscard && samples > firstDiscard)
                samples -= std::min(samples, lastDiscard) - firstDiscard;
        }
        samples -= std::min(samples, skip);
    }
    r.samples = samples;
    return r;
}

} // namespace audio::mpeg
