/*
 * Finds how long an audio file plays, as samples at the file's own rate plus whether the figure is
 * exact. readHeaders picks a format by its leading bytes and reads the length from Ogg, WAV, AIFF,
 * ASF, MP4, FLAC or MPEG headers without decoding; plausible rejects absurd values. exactLength
 * tries these headers first, then FFmpeg's demuxer, then a full decode count, and uses an inexact
 * demuxer figure only if counting fails. containerLength marks a demuxer length exact only for the
 * containers exactContainer lists.
 */
#include "audio/FileLength.h"

#include "audio/Decoder.h"
#include "audio/MediaInput.h"
#include "audio/MpegWalk.h"
#include "audio/System.h"
#include "platform/SafeOpen.h"
#include "platform/WavDuration.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace audio
{

namespace
{

// The tail an Ogg length is read from; TagLib reads no more.
constexpr std::int64_t kOggTail = 64 * 1024;

// pread may return fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
// retried, while end of file or any other error gives false and the caller ignores the buffer.
bool readAt(int fd, std::int64_t offset, std::uint8_t *buf, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buf + done, n - done, off_t(offset + std::int64_t(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

std::uint32_t be32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::int64_t le64(const std::uint8_t *p)
{
    return std::int64_t(le32(p)) | std::int64_t(le32(p + 4)) << 32;
}

// Where the stream starts after ID3v2 tags (some FLAC files carry one).
std::int64_t afterId3v2(int fd)
{
    // ID3v2 sizes use 7 bits per byte, so a byte with its top bit set ends the search; the flag
    // 0x10 adds a 10-byte footer. Sizes 00 00 02 01 give 2<<7 | 1 = 257, so the stream starts at
    // 10 + 257 = 267. Tags following each other are all skipped.
    std::int64_t pos = 0;
    std::uint8_t p[10];
    while (readAt(fd, pos, p, 10) && std::memcmp(p, "ID3", 3) == 0 &&
           ((p[6] | p[7] | p[8] | p[9]) & 0x80) == 0)
        pos += 10 + (std::int64_t(p[6]) << 21 | std::int64_t(p[7]) << 14 | p[8] << 7 | p[9]) +
               ((p[5] & 0x10) ? 10 : 0);
    return pos;
}

std::optional<FileLength> flacLength(int fd, std::int64_t at)
{
    std::uint8_t b[26];
    // b[4] is the first metadata block's header after "fLaC"; its low 7 bits must be 0, which is
    // STREAMINFO.
    if (!readAt(fd, at, b, sizeof b) || (b[4] & 0x7F) != 0)
        return std::nullopt;
    // 18 = 4 bytes "fLaC", 4 bytes block header, 10 bytes of block and frame sizes.
    const std::uint8_t *s = b + 8 + 10; // STREAMINFO's rate, channels, depth and sample count
    // The rate has 20 bits: bytes 0A C4 42 give 0x0AC44 = 44100.
    const int rate = s[0] << 12 | s[1] << 4 | s[2] >> 4;
    // The total sample count has 36 bits: the low nibble of s[3] and the next four bytes.
    const std::int64_t samples = std::int64_t(s[3] & 0x0F) << 32 | be32(s + 4);
    if (rate <= 0 || samples <= 0)
        return std::nullopt; // an encoder that never wrote the count: only counting tells
    return FileLength{samples, rate, true};
}

std::optional<FileLength> oggLength(int fd, std::int64_t size)
{
    // Room for a 27-byte page header, a full 255-entry segment table and the first 19 bytes of the
    // first packet.
    std::uint8_t head[27 + 255 + 19];
    if (size < 27 + 19 || !readAt(fd, 0, head, std::size_t(std::min<std::int64_t>(size, sizeof head))))
        return std::nullopt;
    const int segments = head[26];
    const std::uint8_t *body = head + 27 + segments;
    // A segment table that leaves no 19 bytes of packet within the file or buffer gives no length.
    if (27 + segments + 19 > std::min<std::int64_t>(size, sizeof head))
        return std::nullopt;
    // The serial picks out this stream's pages in the tail.
    const std::uint32_t serial = le32(head + 14);
    int rate = 0;
    std::int64_t preSkip = 0;
    if (std::memcmp(body, "\x01vorbis", 7) == 0) {
        // The Vorbis identification header holds the rate at offset 12, after the 7-byte tag,
        // version and channel count.
        rate = int(le32(body + 12));
    } else if (std::memcmp(body, "OpusHead", 8) == 0) {
        rate = 48000; // Opus always decodes at 48 kHz
        // Pre-skip is little-endian at bytes 10 and 11 and is taken off the final granule.
        preSkip = body[10] | body[11] << 8;
    } else {
        return std::nullopt;
    }
    if (rate <= 0)
        return std::nullopt;

    // The last page of this stream that ends a packet carries the total granule.
    const std::int64_t from = std::max<std::int64_t>(0, size - kOggTail);
    std::vector<std::uint8_t> tail(std::size_t(size - from));
    if (!readAt(fd, from, tail.data(), tail.size()))
        return std::nullopt;
    // Scanning backwards, the first page found is the stream's last one.
    for (std::int64_t i = std::int64_t(tail.size()) - 27; i >= 0; --i) {
        const std::uint8_t *p = tail.data() + i;
        if (p[0] != 'O' || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || le32(p + 14) != serial)
            continue;
        const std::int64_t granule = le64(p + 6);
        if (granule < 0)
            continue; // -1: no packet ends on this page

        // Without the end-of-stream flag the file was cut: the granule is no more than a hint.
        const bool eos = (p[5] & 4) != 0;
        // An Opus granule of 480312 with pre-skip 312 gives 480000 samples at 48000, ten seconds;
        // a negative result is held at 0.
        return FileLength{std::max<std::int64_t>(0, granule - preSkip), rate, eos};
    }
    return std::nullopt;
}

int extendedRate(const std::uint8_t *p)
{
    // An 80-bit extended float: 15 bits of exponent biased by 16383, then a 64-bit mantissa with
    // its integer bit set.
    const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = mantissa << 8 | p[2 + i];
    // A negative value or one of 2^31 or more gives 0, which the callers take as no rate.
    if ((p[0] & 0x80) || exponent < 0 || exponent > 30)
        return 0;
    // 44100 is stored with exponent 16398, so 15 here, and mantissa 0xAC44 << 48; shifting right
    // by 63 - 15 = 48 gives 0xAC44 = 44100.
    return int(mantissa >> (63 - exponent));
}

std::optional<FileLength> aiffLength(int fd, std::int64_t size)
{
    std::uint8_t head[12];
    if (!readAt(fd, 0, head, 12) || std::memcmp(head, "FORM", 4) != 0)
        return std::nullopt;
    const bool aifc = std::memcmp(head + 8, "AIFC", 4) == 0;
    if (!aifc && std::memcmp(head + 8, "AIFF", 4) != 0)
        return std::nullopt;
    std::int64_t frames = -1, dataBytes = -1;
    int rate = 0, blockAlign = 0;
    std::int64_t pos = 12;
    // The walk stops once both chunks are found, after 256 chunks, or at the end of the file.
    for (int chunks = 0; chunks < 256 && pos + 8 <= size && (frames < 0 || dataBytes < 0); ++chunks) {
        std::uint8_t ch[8];
        if (!readAt(fd, pos, ch, 8))
            return std::nullopt;
        const std::int64_t len = be32(ch + 4);
        if (std::memcmp(ch, "COMM", 4) == 0) {
            std::uint8_t c[22];
            // COMM must hold at least channels, frames, bits and rate (18 bytes); AIFC adds a
            // 4-byte compression type at 18.
            if (len < 18 || !readAt(fd, pos + 8, c, std::size_t(std::min<std::int64_t>(len, 22))))
                return std::nullopt;
            // Compressed AIFC frames are not sample frames: left to the demuxer.
            if (aifc &&
                (len < 22 || (std::memcmp(c + 18, "NONE", 4) != 0 && std::memcmp(c + 18, "twos", 4) != 0 &&
                              std::memcmp(c + 18, "sowt", 4) != 0)))
                return std::nullopt;
            const int channels = c[0] << 8 | c[1];
            frames = be32(c + 2);
            const int bits = c[6] << 8 | c[7];
            rate = extendedRate(c + 8);
            // Two channels of 16 bits give 2 * 2 = 4 bytes a frame; 24 bits round up to 3 bytes a
            // channel.
            blockAlign = channels * ((bits + 7) / 8);
        } else if (std::memcmp(ch, "SSND", 4) == 0) {
            std::uint8_t o[4];
            if (!readAt(fd, pos + 8, o, 4))
                return std::nullopt;
            // The data starts after the chunk header, SSND's own offset and block-size fields (8
            // bytes) and the stated offset.
            const std::int64_t start = pos + 16 + be32(o);
            // The data is held to the chunk's end and to the file's end.
            dataBytes = std::max<std::int64_t>(0, std::min(size, pos + 8 + len) - start);
        }
        // Chunks are padded to an even length.
        pos += 8 + len + (len & 1);
    }
    // COMM saying 441000 frames with only 1000000 data bytes at 4 a frame gives 250000 frames.
    if (frames < 0 || dataBytes < 0 || rate <= 0 || blockAlign <= 0)
        return std::nullopt;
    // A file cut short decodes to what it holds.
    return FileLength{std::min(frames, dataBytes / blockAlign), rate, true};
}

std::int64_t le64u(const std::uint8_t *p)
{
    return std::int64_t(le32(p)) | std::int64_t(le32(p + 4)) << 32;
}

// ASF (WMA): the file properties' play duration less the preroll, as FFmpeg's demuxer reckons it
// (whole milliseconds), at the audio stream's rate.
std::optional<FileLength> asfLength(int fd, std::int64_t size)
{
    static const std::uint8_t fileProps[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                               0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    static const std::uint8_t streamProps[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                                 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    static const std::uint8_t audioMedia[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                                0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
    std::uint8_t head[30];
    if (size < 30 || !readAt(fd, 0, head, sizeof head))
        return std::nullopt;
    // The header object's size is little-endian at offset 16; it is read whole, within the cap,
    // then walked.
    const std::int64_t headerSize = le64u(head + 16);
    // Headers are a few kilobytes; a huge one (pictures) is left to the demuxer.
    if (headerSize < 30 || headerSize > std::min<std::int64_t>(size, 1 << 20))
        return std::nullopt;
    std::vector<std::uint8_t> h(static_cast<std::size_t>(headerSize));
    if (!readAt(fd, 0, h.data(), h.size()))
        return std::nullopt;
    std::int64_t playTime = -1, preroll = 0;
    int rate = 0;
    bool broadcast = false;
    // Each object is a 16-byte type followed by an 8-byte size covering the whole object; a size
    // too small or running past the header ends the walk.
    for (std::int64_t pos = 30; pos + 24 <= headerSize;) {
        const std::uint8_t *o = h.data() + pos;
        const std::int64_t len = le64u(o + 16);
        if (len < 24 || pos + len > headerSize)
            break;
        // The object matching fileProps holds the play duration at 64, the preroll at 80 and flags
        // at 88.
        if (std::memcmp(o, fileProps, 16) == 0 && len >= 92) {
            playTime = le64u(o + 64);
            preroll = le64u(o + 80);
            broadcast = le32(o + 88) & 1;
        } else if (std::memcmp(o, streamProps, 16) == 0 && len >= 78 + 8 &&
                   std::memcmp(o + 24, audioMedia, 16) == 0 && rate == 0) {
            // Only the first stream object whose type matches audioMedia sets the rate, read from
            // its type-specific data at 78.
            rate = int(le32(o + 78 + 4));
        }
        pos += len;
    }
    // With the broadcast flag set, no length is given.
    if (broadcast || playTime <= 0 || rate <= 0)
        return std::nullopt;
    if (preroll < 0 || preroll > playTime / 10000)
        return std::nullopt;
    // The play duration counts 100 ns units and the preroll milliseconds: 650000000 gives 65000
    // ms, less 3000 gives 62000 ms, which at 44100 Hz is 2734200 samples.
    const std::int64_t ms = playTime / 10000 - preroll;
    if (ms <= 0)
        return std::nullopt;
    return FileLength{av_rescale(ms, rate, 1000), rate, true};
}

std::uint64_t be64(const std::uint8_t *p)
{
    return std::uint64_t(be32(p)) << 32 | be32(p + 4);
}

// The boxes of an MP4 container directly inside [from, to) of buf: type -> (body offset, size).
template <typename Visit>
void forBoxes(const std::uint8_t *buf, std::int64_t from, std::int64_t to, Visit visit)
{
    // Each box is a 4-byte big-endian size and a 4-byte type; size 1 means a 64-bit size follows,
    // size 0 means the box runs to the end of the range.
    while (from + 8 <= to) {
        std::int64_t size = be32(buf + from);
        std::int64_t head = 8;
        if (size == 1 && from + 16 <= to) {
            size = std::int64_t(be64(buf + from + 8));
            head = 16;
        } else if (size == 0) {
            size = to - from;
        }
        // A size smaller than its own header or running past the range ends the walk.
        if (size < head || from + size > to)
            return;
        // visit gets the type's address, the body's offset and the body's length, and returns
        // false to stop.
        if (!visit(buf + from + 4, from + head, size - head))
            return;
        from += size;
    }
}

// MP4/M4A: the first sound track's media duration less the edit list's skip (the encoder's
// priming), held to the edit's own duration, as FFmpeg's demuxer reckons it.
std::optional<FileLength> mp4Length(int fd, std::int64_t size)
{
    constexpr std::int64_t kMoovCap = 8 << 20;
    std::int64_t pos = 0, moovAt = -1, moovSize = 0;
    // The top level is walked by reading headers only, at most 64 boxes, until moov is found.
    for (int boxes = 0; boxes < 64 && pos + 8 <= size; ++boxes) {
        std::uint8_t h[16];
        if (!readAt(fd, pos, h, 8))
            return std::nullopt;
        std::int64_t len = be32(h);
        std::int64_t head = 8;
        if (len == 1) {
            if (!readAt(fd, pos + 8, h + 8, 8))
                return std::nullopt;
            len = std::int64_t(be64(h + 8));
            head = 16;
        } else if (len == 0) {
            len = size - pos;
        }
        if (len < head || pos + len > size)
            return std::nullopt;
        if (std::memcmp(h + 4, "moov", 4) == 0) {
            moovAt = pos + head;
            moovSize = len - head;
            break;
        }
        pos += len;
    }
    // A moov over 8 MiB is not read into memory.
    if (moovAt < 0 || moovSize > kMoovCap)
        return std::nullopt;
    std::vector<std::uint8_t> moov(static_cast<std::size_t>(moovSize));
    if (!readAt(fd, moovAt, moov.data(), moov.size()))
        return std::nullopt;
    const std::uint8_t *m = moov.data();
    std::int64_t movieScale = 0;
    std::optional<FileLength> found;
    bool unclear = false;
    forBoxes(m, 0, moovSize, [&](const std::uint8_t *type, std::int64_t body, std::int64_t len) {
        if (std::memcmp(type, "mvhd", 4) == 0 && len >= 20)
            movieScale = be32(m + body + (m[body] == 1 ? 20 : 12));
        // Once a sound track is found, later tracks are skipped.
        if (std::memcmp(type, "trak", 4) != 0 || found)
            return true;
        bool sound = false;
        std::int64_t scale = 0, duration = -1, editDuration = -1, mediaTime = 0;
        int edits = 0;
        forBoxes(m, body, body + len, [&](const std::uint8_t *t, std::int64_t b, std::int64_t l) {
            if (std::memcmp(t, "edts", 4) == 0) {
                forBoxes(m, b, b + l, [&](const std::uint8_t *e, std::int64_t eb, std::int64_t el) {
                    if (std::memcmp(e, "elst", 4) == 0 && el >= 8) {
                        const bool v1 = m[eb] == 1;
                        // elst holds version and flags, the entry count, then entries; only the
                        // first entry's segment duration and media time are read, 8 bytes each in
                        // version 1, 4 in version 0.
                        edits = int(be32(m + eb + 4));
                        if (edits >= 1 && el >= 8 + (v1 ? 20 : 12)) {
                            editDuration = v1 ? std::int64_t(be64(m + eb + 8)) : be32(m + eb + 8);
                            mediaTime =
                                v1 ? std::int64_t(be64(m + eb + 16)) : std::int32_t(be32(m + eb + 12));
                        }
                    }
                    return true;
                });
            } else if (std::memcmp(t, "mdia", 4) == 0) {
                forBoxes(m, b, b + l, [&](const std::uint8_t *d, std::int64_t db, std::int64_t dl) {
                    if (std::memcmp(d, "mdhd", 4) == 0 && dl >= 20) {
                        const bool v1 = m[db] == 1;
                        if (dl >= (v1 ? 32 : 20)) {
                            // mdhd's timescale sits at 12 or 20 and its duration right after it.
                            scale = be32(m + db + (v1 ? 20 : 12));
                            duration = v1 ? std::int64_t(be64(m + db + 24)) : be32(m + db + 16);
                        }
                    } else if (std::memcmp(d, "hdlr", 4) == 0 && dl >= 12) {
                        // hdlr's handler type follows version, flags and 4 pre-defined bytes.
                        sound = std::memcmp(m + db + 8, "soun", 4) == 0;
                    }
                    return true;
                });
            }
            return true;
        });
        if (!sound)
            return true;
        // Several edits, an empty edit or an odd one: left to the demuxer.
        if (scale <= 0 || duration <= 0 || edits > 1 || mediaTime < 0 || movieScale <= 0) {
            unclear = true;
            return false;
        }
        // Duration 443520 at scale 44100, less a media time of 2112, leaves 441408; an edit of
        // 10000 at movie scale 1000 becomes 441000, the smaller, so 441000 samples.
        std::int64_t samples = duration - mediaTime;
        if (edits == 1 && editDuration > 0)
            samples = std::min(samples, av_rescale(editDuration, scale, movieScale));
        found = FileLength{samples, int(scale), true};
        return false;
    });
    if (unclear || !found || found->samples <= 0)
        return std::nullopt;
    return found;
}

bool exactContainer(const char *name)
{
    // A prefix match, so a demuxer name listing several formats, such as one starting "mov,",
    // counts.
    for (const char *n : {"mov", "asf", "wv", "aiff", "wav", "w64", "matroska", "caf", "ape", "tta"})
        if (std::strncmp(name, n, std::strlen(n)) == 0)
            return true;
    return false;
}

} // namespace

std::int64_t FileLength::frames44100() const
{
    // Samples at another rate are rescaled to kRate; a rate of 0 or less gives 0 frames.
    if (sampleRate <= 0)
        return 0;
    return sampleRate == kRate ? samples : av_rescale(samples, kRate, sampleRate);
}

std::int64_t FileLength::microseconds() const
{
    // 441000 samples at 44100 give 10000000 microseconds.
    return sampleRate <= 0 ? 0 : av_rescale(samples, 1'000'000, sampleRate);
}

namespace
{

// Headers can say anything: a rate no codec has or a length of centuries is no length.
std::optional<FileLength> plausible(std::optional<FileLength> len)
{
    // 2^44 samples at 48 kHz last about 11.6 years.
    constexpr std::int64_t kMaxSamples = std::int64_t(1) << 44; // over ten years at 48 kHz
    if (len && (len->sampleRate <= 0 || len->sampleRate > 1'000'000 || len->samples < 0 ||
                len->samples > kMaxSamples))
        return std::nullopt;
    return len;
}

std::optional<FileLength> readHeaders(int fd, bool mpegByName);

} // namespace

std::optional<FileLength> readHeaderLength(int fd, bool mpegByName)
{
    return plausible(readHeaders(fd, mpegByName));
}

namespace
{

std::optional<FileLength> readHeaders(int fd, bool mpegByName)
{
    struct stat st {
    };
    // Only a regular file is read, and its size bounds every read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const std::int64_t size = st.st_size;
    std::uint8_t magic[12] = {};
    // In a file shorter than 12 bytes the rest of magic stays zero.
    if (!readAt(fd, 0, magic, std::size_t(std::min<std::int64_t>(size, 12))))
        return std::nullopt;
    if (std::memcmp(magic, "OggS", 4) == 0)
        return oggLength(fd, size);
    if (std::memcmp(magic, "RIFF", 4) == 0) {
        const auto w = platform::wavFrames(fd);
        return w ? std::optional<FileLength>(FileLength{w->frames, w->rate, true}) : std::nullopt;
    }
    if (std::memcmp(magic, "FORM", 4) == 0)
        return aiffLength(fd, size);
    // These leading bytes send the file to asfLength.
    if (std::memcmp(magic, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8) == 0)
        return asfLength(fd, size);
    if (std::memcmp(magic + 4, "ftyp", 4) == 0)
        return mp4Length(fd, size);
    // FLAC and MPEG checks start after any ID3v2 tags.
    const std::int64_t start = afterId3v2(fd);
    std::uint8_t m[4];
    const bool read = readAt(fd, start, m, 4);
    if (read && std::memcmp(m, "fLaC", 4) == 0)
        return flacLength(fd, start);
    // Junk before the first frame is searched through only in a file named as MPEG audio: in
    // another format a search would cost a megabyte's read and might find false frames.
    if (!mpegByName && !(read && mpeg::parseHeader(m)))
        return std::nullopt;
    // A file that passed the checks above is measured by mpeg::walkFile, whose result counts as
    // exact.
    if (const auto walk = mpeg::walkFile(fd, false))
        return FileLength{walk->samples, walk->sampleRate, true};
    return std::nullopt;
}

} // namespace

std::optional<FileLength> readHeaderLength(const std::string &path, bool mpegByName)
{
    // Without blocking and only a regular file, so a FIFO named like a sound file cannot hold
    // the caller.
    const platform::OpenedFile opened = platform::openRegularFile(QByteArray::fromStdString(path));
    // A path that is missing, unreadable or not a regular file gives no length.
    if (!opened)
        return std::nullopt;
    return readHeaderLength(opened.file.fd(), mpegByName);
}

std::optional<FileLength> containerLength(const AVFormatContext *fmt, int stream)
{
    // An out-of-range stream index gives no length.
    if (!fmt || stream < 0 || stream >= int(fmt->nb_streams))
        return std::nullopt;
    const AVStream *st = fmt->streams[stream];
    const int rate = st->codecpar->sample_rate;
    if (rate <= 0)
        return std::nullopt;
    std::int64_t samples = -1;
    // The stream's own duration is used first, in its time base; else the file's, which FFmpeg
    // gives in AV_TIME_BASE units.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        samples = av_rescale_q(st->duration, st->time_base, AVRational{1, rate});
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        samples = av_rescale(fmt->duration, rate, AV_TIME_BASE);
    // Zero samples with exact false stands for a known rate and no known length.
    if (samples <= 0)
        return FileLength{0, rate, false};
    // The length counts as exact only for a container exactContainer names.
    return plausible(FileLength{samples, rate, fmt->iformat && exactContainer(fmt->iformat->name)});
}

std::optional<FileLength> countLength(const std::string &path, const std::atomic<bool> *cancel)
{
    return Decoder::count(path, cancel);
}

std::optional<FileLength> demuxerLength(const std::string &path, const std::atomic<bool> *cancel)
{
    audio::MediaOpenOptions options;
    options.cancel = cancel;
    audio::MediaOpenStatus status;
    const auto in = audio::MediaInput::open(QByteArray::fromStdString(path), options, status);
    if (!in)
        return std::nullopt;
    AVFormatContext *fmt = in->context();
    // The best audio stream is looked for before any stream analysis.
    int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Most containers state rate and length in their headers; the rest pay for an analysis.
    if (stream < 0 || fmt->streams[stream]->codecpar->sample_rate <= 0) {
        if (in->findStreamInfo())
            stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    }
    // A cancelled open gives no length, even if a stream was found.
    if (stream < 0 || in->interrupted())
        return std::nullopt;
    return containerLength(fmt, stream);
}

std::optional<FileLength> exactLength(const std::string &path, const std::atomic<bool> *cancel)
{
    // The extension is lowercased, so ".MP3" counts as MPEG audio.
    const std::size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const bool mpeg = ext == ".mp3" || ext == ".mp2" || ext == ".mp1" || ext == ".mpa";
    {
        // Only regular files: a FIFO or a device would hold the demuxer on its first read.
        const platform::OpenedFile opened = platform::openRegularFile(QByteArray::fromStdString(path));
        if (!opened)
            return std::nullopt;
        // An exact header length ends the search; the file is closed at the end of this block,
        // before the demuxer opens it again.
        if (auto h = readHeaderLength(opened.file.fd(), mpeg); h && h->exact)
            return h;
    }
    // A file the demuxer cannot open gives no length, even where headers gave an inexact one.
    const auto c = demuxerLength(path, cancel);
    if (!c)
        return std::nullopt;
    if (c->exact)
        return c;
    // The count from Decoder::count is preferred to an inexact demuxer length.
    if (auto counted = countLength(path, cancel))
        return counted;
    // If counting failed because it was cancelled, nothing is returned rather than the estimate.
    if (cancel && cancel->load())
        return std::nullopt;
    // Counting failed without a cancel: the demuxer's inexact length is the best there is.
    return c;
}

} // namespace audio
