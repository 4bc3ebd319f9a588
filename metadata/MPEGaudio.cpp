/*
 * Reads an MPEG audio file's technical data: the ID3v2 and ID3v1 tags are read first, and then the
 * first audio frame is found. A frame header only counts if another valid header follows it
 * exactly one frame length later. ReadFromFile fills the shared state (FFrame, FVBR, FVendorID,
 * FFileLength), and every accessor derives its answer from that state, so they mean something only
 * after a read. Bit rate, frame count and duration prefer a Xing, Info or VBRI header and fall
 * back to the first frame's constant rate. The encoder is guessed from the vendor string or from
 * header bits.
 */
#include "MPEGaudio.h"

#include "TagFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace metadata
{

namespace
{

// kbit/s by [version][layer][index]; versions 0 (2.5) and 2 (2) share the MPEG 2 rows.
constexpr quint16 kMpeg1[4][16] = {
    {},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},     // Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},    // Layer II
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}, // Layer I
};
// MPEG 2 and 2.5 share one table, and its Layer III and Layer II rows are identical; row 0 is the
// reserved layer and always gives 0.
constexpr quint16 kMpeg2[4][16] = {
    {},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
};
// Indexed by VersionID and then SampleRateID; row 1 is the reserved version and index 3 is
// reserved, so both give 0.
constexpr quint16 kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

// The name tables are indexed by the raw IDs; the "?" and "Unknown" slots match the values
// ResetState stores.
const char *const kVersionNames[4] = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const char *const kLayerNames[4] = {"Layer ?", "Layer III", "Layer II", "Layer I"};
const char *const kModeNames[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
const char *const kEmphasisNames[4] = {"None", "50/15 ms", "Unknown", "CCIT J.17"};
const char *const kEncoderNames[8] = {"Unknown", "Xing", "FhG", "LAME", "Blade", "GoGo", "Shine", "QDesign"};

// ModeID 3 is mono and VersionID 3 is MPEG 1, in header bit order.
constexpr quint8 kMono = 3;
constexpr quint8 kMpeg1Id = 3;
// A VBRI header sits 32 bytes after the 4-byte frame header, whatever the mode.
constexpr int kVbriOffset = 36;

quint32 be32(const quint8 *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// The padding slot is 4 bytes in Layer I (LayerID 3) and 1 byte in the other layers.
int paddingOf(const FrameData &f)
{
    if (!f.PaddingBit)
        return 0;
    return f.LayerID == 3 ? 4 : 1;
}

// Walks backwards from offset 3450, over limit + 1 positions, and returns the first match. For
// LAME it returns 8 bytes so a version such as "LAME3.99" comes along; for GOGO it returns just
// the name. Clamping limit to 3450 keeps p from going before the buffer.
QByteArray ScanVendorTag(const quint8 *buffer, int limit)
{
    limit = qMin(limit, 3450);
    for (int k = 0; k <= limit; ++k) {
        const quint8 *p = buffer + 3450 - k;
        if (std::memcmp(p, "LAME", 4) == 0)
            return QByteArray(reinterpret_cast<const char *>(p), 8);
        if (std::memcmp(p, "GOGO", 4) == 0)
            return QByteArrayLiteral("GOGO");
    }
    return {};
}

// Reads up to the buffer's size at offset; bytes the file does not fill stay zero.
qint64 readBuffer(TagFile &file, qint64 offset, quint8 *buffer)
{
    // Zeroing first means a short read at the file's end can't leave stale bytes that pass as a
    // header; callers treat a negative result as failure.
    std::memset(buffer, 0, TMPEGaudio::kBufferSize);
    return file.readAt(offset, reinterpret_cast<char *>(buffer), TMPEGaudio::kBufferSize);
}

} // namespace

TMPEGaudio::TMPEGaudio()
{
    ResetState();
}
TMPEGaudio::~TMPEGaudio() = default;

// Requires the 11 sync bits and rejects the reserved version (1), the reserved layer (0), bit-rate
// index 0 (free format) and 15, sample-rate index 3 and emphasis 2. Every frame that passes
// therefore has a nonzero length.
bool TMPEGaudio::HeaderIsValid(const quint8 *b)
{
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 &&
           (b[2] >> 4) != 0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

FrameData TMPEGaudio::UnpackHeader(const quint8 *b)
{
    FrameData f;
    std::memcpy(f.Data, b, 4);
    f.VersionID = (b[1] >> 3) & 3;
    f.LayerID = (b[1] >> 1) & 3;
    // Stored inverted: true when the header's protection bit is 0.
    f.ProtectionBit = (b[1] & 1) == 0;
    f.BitRateID = b[2] >> 4;
    f.SampleRateID = (b[2] >> 2) & 3;
    f.PaddingBit = (b[2] >> 1) & 1;
    f.PrivateBit = b[2] & 1;
    f.ModeID = b[3] >> 6;
    f.ModeExtensionID = (b[3] >> 4) & 3;
    f.CopyrightBit = (b[3] >> 3) & 1;
    f.OriginalBit = (b[3] >> 2) & 1;
    f.EmphasisID = b[3] & 3;
    return f;
}

quint16 TMPEGaudio::BitRateOf(const FrameData &f)
{
    // The reserved version gives 0, and so does LayerID 0 through its empty table row.
    if (f.VersionID > 3 || f.LayerID > 3 || f.BitRateID > 15 || f.VersionID == 1)
        return 0;
    return f.VersionID == kMpeg1Id ? kMpeg1[f.LayerID][f.BitRateID] : kMpeg2[f.LayerID][f.BitRateID];
}

quint16 TMPEGaudio::SampleRateOf(const FrameData &f)
{
    if (f.VersionID > 3 || f.SampleRateID > 3)
        return 0;
    return kSampleRates[f.VersionID][f.SampleRateID];
}

int TMPEGaudio::CoefficientOf(const FrameData &f)
{
    switch (f.LayerID) {
    case 3:
        return 48;
    case 2:
        return 144;
    case 1:
        return f.VersionID == kMpeg1Id ? 144 : 72;
    default:
        return 0;
    }
}

// For example, MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 after
// truncation, or 418 with the padding bit. A reserved sample rate gives 0.
quint16 TMPEGaudio::FrameLengthOf(const FrameData &f)
{
    const int rate = SampleRateOf(f);
    if (rate == 0)
        return 0;
    return quint16(qint64(CoefficientOf(f)) * BitRateOf(f) * 1000 / rate + paddingOf(f));
}

// The offset is the 4-byte header plus the side information: 32 or 17 bytes in MPEG 1, and 17 or 9
// bytes in MPEG 2 and 2.5, with mono taking the smaller size.
int TMPEGaudio::VbrOffsetOf(const FrameData &f)
{
    if (f.VersionID == kMpeg1Id)
        return f.ModeID == kMono ? 21 : 36;
    return f.ModeID == kMono ? 13 : 21;
}

// The out-of-range IDs make the name accessors answer "MPEG ?" and "Unknown", and make SampleRate
// answer 0, until a frame is found.
void TMPEGaudio::ResetState()
{
    FFileLength = 0;
    FVendorID.clear();
    FVBR = VBRData();
    FFrame = FrameData();
    FFrame.VersionID = 1;
    FFrame.SampleRateID = 3;
    FFrame.ModeID = 4;
    FFrame.ModeExtensionID = 4;
    FFrame.EmphasisID = 2;
    FID3v1.ResetData();
    FID3v2.ResetData();
}

void TMPEGaudio::ScanForFrame(const quint8 *buffer)
{
    FFrame = FrameData();
    // The position is relative to the buffer; ReadFromFile adjusts it afterwards. FFrame is
    // cleared first, so a buffer with no confirmed pair leaves Found false.
    for (int i = 0; i <= kBufferSize - kSearchOffsets; ++i) {
        if (!HeaderIsValid(buffer + i))
            continue;
        FrameData f = UnpackHeader(buffer + i);
        const int next = i + FrameLengthOf(f);
        if (next + 4 > kBufferSize || !HeaderIsValid(buffer + next))
            continue;
        f.Found = true;
        f.Position = i;
        f.Size = FrameLengthOf(f);
        // Six zero bytes right after the header feed GuessCbrEncoder as a sign of a Xing-made
        // file.
        f.Xing = std::memcmp(buffer + i + 4, "\0\0\0\0\0\0", 6) == 0;
        FFrame = f;
        LocateVbrHeader(buffer, i);
        return;
    }
}

void TMPEGaudio::LocateVbrHeader(const quint8 *buffer, int frameStart)
{
    FVBR = VBRData();
    const quint8 *x = buffer + frameStart + VbrOffsetOf(FFrame);
    // The Xing or Info position depends on version and mode, but VBRI is only looked for at its
    // fixed offset, and only when no Xing or Info header is there.
    if (std::memcmp(x, "Xing", 4) == 0 || std::memcmp(x, "Info", 4) == 0)
        ParseXingHeader(x);
    else if (std::memcmp(buffer + frameStart + kVbriOffset, "VBRI", 4) == 0)
        ParseVbriHeader(buffer + frameStart + kVbriOffset);
}

void TMPEGaudio::ParseXingHeader(const quint8 *x)
{
    // Each field is present only when its flag says so. "Info" is the same header in a
    // constant-rate file: its frame count makes the duration exact, but it is no VBR header.
    FVBR.Found = std::memcmp(x, "Xing", 4) == 0;
    std::memcpy(FVBR.ID, x, 4);
    // Flag bits: 1 is the frame count, 2 the byte count, 4 a 100-byte table that is skipped, and 8
    // a quality value kept from its last byte. Absent fields leave q where it is, so the vendor
    // string is read from wherever the fields end.
    const quint32 flags = be32(x + 4);
    const quint8 *q = x + 8;
    if (flags & 1)
        FVBR.Frames = qint32(be32(q)), q += 4;
    if (flags & 2)
        FVBR.Bytes = qint32(be32(q)), q += 4;
    if (flags & 4)
        q += 100;
    if (flags & 8)
        FVBR.Scale = q[3], q += 4;
    FVBR.VendorID = QByteArray(reinterpret_cast<const char *>(q), 8);
}

void TMPEGaudio::ParseVbriHeader(const quint8 *v)
{
    FVBR.Found = true;
    std::memcpy(FVBR.ID, "VBRI", 4);
    // Only the low byte of the quality field is kept; the byte and frame counts follow it as
    // big-endian numbers.
    FVBR.Scale = v[9];
    FVBR.Bytes = qint32(be32(v + 10));
    FVBR.Frames = qint32(be32(v + 14));
}

bool TMPEGaudio::ReadFromFile(const QString &FileName)
{
    ResetState();
    // A failed ID3v1 read is accepted only when the file is shorter than an ID3v1 tag.
    bool result = FID3v2.ReadFromFile(FileName);
    if (result && !FID3v1.ReadFromFile(FileName)) {
        // A file too short for an ID3v1 tag has none; its frames and ID3v2 tag still count.
        TagFile shortFile;
        result = shortFile.open(FileName) && shortFile.size() < TID3v1::kTagSize;
    }
    if (result) {
        TagFile file;
        quint8 buffer[kBufferSize];
        result = file.open(FileName);
        if (result) {
            FFileLength = file.size();
            const qint64 tagSize = FID3v2.Size();
            // A second tag right after the first (some taggers add one) is passed over too.
            qint64 audioStart = tagSize;
            // At most 8 more tags are skipped. A size byte with its high bit set is not a
            // sync-safe size and ends the walk. For example, size bytes 00 00 02 01 give 2 * 128 +
            // 1 = 257, and the tag occupies 267 bytes, or 277 with the footer flag 0x10.
            for (int tags = 0; tags < 8; ++tags) {
                uchar h[10];
                if (file.readAt(audioStart, reinterpret_cast<char *>(h), 10) != 10 ||
                    std::memcmp(h, "ID3", 3) != 0 || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
                    break;
                audioStart += 10 + (qint64(h[6]) << 21 | qint64(h[7]) << 14 | qint64(h[8]) << 7 | h[9]) +
                              ((h[5] & 0x10) ? 10 : 0);
            }
            // Positions count from the end of the first tag, whichever buffer a frame is found in.
            const auto scanAt = [&](qint64 at) {
                const qint64 got = readBuffer(file, at, buffer);
                if (got >= 0) {
                    ScanForFrame(buffer);
                    if (FFrame.Found)
                        FFrame.Position += qint32(at - tagSize);
                }
                return got;
            };
            qint64 got = scanAt(audioStart);
            result = got >= 0;
            // Junk between the tag and the audio: read on through it (the first frame holds the
            // VBR header), then look halfway through the audio.
            constexpr qint64 kJunkSearch = 64 * 1024;
            // This continues only while reads fill the whole buffer, so reaching the file's end
            // stops it, as does passing 64 KiB beyond the tags.
            for (qint64 at = audioStart + kSearchOffsets + 1;
                 result && !FFrame.Found && got == kBufferSize && at < audioStart + kJunkSearch;
                 at += kSearchOffsets + 1) {
                got = scanAt(at);
                result = got >= 0;
            }
            // Reached only when the last read was full, so the halfway probe is skipped for files
            // that the junk scan already read to the end.
            if (result && !FFrame.Found && got == kBufferSize)
                result = scanAt(tagSize + (FFileLength - tagSize) / 2) >= 0;
            // Without a VBR header, the vendor string is looked for at the end of the audio,
            // before any ID3v1 tag, within about five frames' worth of bytes.
            if (result && FFrame.Found && !FVBR.Found) {
                const qint64 at = FFileLength - kBufferSize - (FID3v1.Exists() ? TID3v1::kTagSize : 0);
                result = readBuffer(file, qMax<qint64>(0, at), buffer) >= 0;
                if (result)
                    FVendorID = ScanVendorTag(buffer, 5 * FFrame.Size);
            }
        }
    }
    // When no frame is found, everything is reset, including the tags just read, even though
    // result may still be true.
    if (!FFrame.Found)
        ResetState();
    return result;
}

qint64 TMPEGaudio::AudioSize() const
{
    // The audio is measured from the first frame: the file minus both tags and minus any junk
    // before the frame.
    return FFileLength - FID3v2.Size() - (FID3v1.Exists() ? TID3v1::kTagSize : 0) - FFrame.Position;
}

QString TMPEGaudio::Version() const
{
    return QString::fromLatin1(kVersionNames[FFrame.VersionID & 3]);
}
QString TMPEGaudio::Layer() const
{
    return QString::fromLatin1(kLayerNames[FFrame.LayerID & 3]);
}
QString TMPEGaudio::ChannelMode() const
{
    return QString::fromLatin1(kModeNames[qMin<int>(FFrame.ModeID, 4)]);
}
QString TMPEGaudio::Emphasis() const
{
    return QString::fromLatin1(kEmphasisNames[FFrame.EmphasisID & 3]);
}

quint16 TMPEGaudio::SampleRate() const
{
    return SampleRateOf(FFrame);
}

// Inverts the frame-length formula on the average frame size. For example, 4,180,000 bytes over
// 10,000 frames gives 418; taking off FFrame's padding (0 here) and applying 418 * 44100 / 144 /
// 1000 gives 128.
quint16 TMPEGaudio::BitRate() const
{
    if (FVBR.Found && FVBR.Frames > 0) {
        const double bytes = FVBR.Bytes > 0 ? FVBR.Bytes : double(AudioSize());
        const double perFrame = bytes / FVBR.Frames - paddingOf(FFrame);
        const double kbps = perFrame * SampleRate() / CoefficientOf(FFrame) / 1000;
        // Halves to even; a header with absurd counts must not overflow the 16-bit result.
        return quint16(std::clamp(std::nearbyint(kbps), 0.0, 65535.0));
    }
    return BitRateOf(FFrame);
}

// An Info header counts here even though FVBR.Found is false for it. At MPEG 1 Layer III, 44100 Hz
// and 32 kbit/s the smallest frame is 104 bytes, so 1,040,000 audio bytes allow at most 10,001
// frames.
bool TMPEGaudio::HasFrameCount() const
{
    if (!(FVBR.Found || std::memcmp(FVBR.ID, "Info", 4) == 0) || FVBR.Frames <= 0)
        return false;
    // A header left from an earlier, longer file: no more frames than the bytes hold at the
    // lowest bit rate are believed.
    FrameData lowest = FFrame;
    lowest.BitRateID = 1;
    lowest.PaddingBit = false;
    const int minFrame = FrameLengthOf(lowest);
    return minFrame > 0 && FVBR.Frames <= AudioSize() / minFrame + 1;
}

qint32 TMPEGaudio::Frames() const
{
    if (!FFrame.Found)
        return 0;
    if (HasFrameCount())
        return FVBR.Frames;
    return FFrame.Size ? qint32(AudioSize() / FFrame.Size) : 0;
}

double TMPEGaudio::Duration() const
{
    if (!FFrame.Found)
        return 0;
    // Frames times samples per frame over the sample rate; for example, 10,000 * 1152 / 44100 is
    // about 261.2 s. The fallback divides bits by the constant rate, which a found frame keeps
    // nonzero.
    if (HasFrameCount())
        return double(FVBR.Frames) * CoefficientOf(FFrame) * 8 / SampleRate();
    return double(AudioSize()) / BitRateOf(FFrame) / 1000 * 8;
}

bool TMPEGaudio::Valid() const
{
    const quint16 rate = BitRate();
    // These bounds reject files whose averaged rate or length is implausible, even when a frame
    // was found.
    return FFrame.Found && rate >= 8 && rate <= 448 && Duration() >= 0.1;
}

// A VBRI header wins over any vendor string and gives FhG; a Xing header with an unrecognised
// vendor gives Xing.
quint8 TMPEGaudio::GuessVbrEncoder() const
{
    const QByteArray vendor = FVBR.VendorID.left(4);
    quint8 id = 0;
    if (vendor == "LAME")
        id = 3;
    else if (vendor == "GOGO" || vendor == "MPGE")
        id = 5;
    else if (std::memcmp(FVBR.ID, "Xing", 4) == 0)
        id = 1;
    if (std::memcmp(FVBR.ID, "VBRI", 4) == 0)
        id = 2;
    return id;
}

// Later tests override earlier ones, so the order matters: the default is FhG, header-bit patterns
// come next, Layer II and dual channel with protection come after those, and a LAME or GOGO vendor
// string at the end of the file decides last.
quint8 TMPEGaudio::GuessCbrEncoder() const
{
    const FrameData &f = FFrame;
    quint8 id = 2;
    if (f.OriginalBit && f.ProtectionBit)
        id = 3;
    if (BitRateOf(f) <= 160 && f.ModeID == 0)
        id = 4;
    if (f.CopyrightBit && f.OriginalBit && !f.ProtectionBit)
        id = 1;
    if (f.Xing && f.OriginalBit)
        id = 1;
    if (f.LayerID == 2)
        id = 7;
    if (f.ModeID == 2 && f.ProtectionBit)
        id = 6;
    if (FVendorID.startsWith("LAME"))
        id = 3;
    if (FVendorID.startsWith("GOGO"))
        id = 5;
    return id;
}

quint8 TMPEGaudio::EncoderID() const
{
    if (!FFrame.Found)
        return 0;
    return FVBR.Found ? GuessVbrEncoder() : GuessCbrEncoder();
}

QString TMPEGaudio::Encoder() const
{
    const quint8 id = EncoderID();
    QString name = QString::fromLatin1(kEncoderNames[id & 7]);
    // A LAME vendor of the form "LAME3.99" gets its version appended, giving "LAME 3.99"; the
    // string found at the file's end is preferred over the one in the VBR header.
    if (id == 3) {
        const QByteArray vendor = FVendorID.isEmpty() ? FVBR.VendorID : FVendorID;
        auto digit = [&vendor](int i) { return vendor.at(i) >= '0' && vendor.at(i) <= '9'; };
        if (vendor.size() >= 8 && digit(4) && vendor.at(5) == '.' && digit(6) && digit(7))
            name += QLatin1Char(' ') + QString::fromLatin1(vendor.mid(4, 4));
    }
    return name;
}

// True only for a name ending in ".mp3" in any case, read without error, passing Valid, and
// carrying a Xing or VBRI header; an Info header does not count.
bool eh_vbr(TMPEGaudio &MPEGaudio, const QString &arquivo)
{
    if (!arquivo.toLower().endsWith(QLatin1String(".mp3")))
        return false;
    return MPEGaudio.ReadFromFile(arquivo) && MPEGaudio.Valid() && MPEGaudio.VBR().Found;
}

} // namespace metadata
