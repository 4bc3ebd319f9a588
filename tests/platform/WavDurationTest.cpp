/*
 * Checks wavDurationUs against hand-built WAV files and framesToUs against extreme numbers. Small
 * helpers assemble little-endian integers, chunks, fmt bodies and the RIFF wrapper. Each case is
 * written to its own file and its duration compared, where nullopt means the file is declined.
 * framesToUs turns a frame count and a sample rate into microseconds. It truncates the fraction
 * and gives nullopt when the result does not fit or the input is invalid.
 */
#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

#include "platform/WavDuration.h"
#include "support/testsupport.h"

using platform::wavDurationUs;

namespace
{

// Emits the low `bytes` bytes of v, least significant first, so le(0x1234, 2) gives 34 12.
QByteArray le(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

QByteArray chunk(const char *id, const QByteArray &body, quint32 declared = 0)
{
    // A nonzero `declared` replaces the real size in the header. Zero cannot be forced this way,
    // so the "size zero" case builds its data header by hand.
    QByteArray c = QByteArray(id, 4) + le(declared ? declared : quint32(body.size()), 4) + body;
    if (body.size() % 2)
        c.append('\0'); // pad byte
    return c;
}

QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits, QByteArray extra = {})
{
    // Block align is channels times bytes per sample rounded up, so two channels of 24 bits give 2
    // × 3 = 6. The byte rate is rate × align.
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2) +
           extra;
}

QByteArray riff(const QByteArray &chunks, const char *magic = "RIFF")
{
    // The RIFF size counts the "WAVE" tag plus all chunks, hence the + 4.
    return QByteArray(magic, 4) + le(quint32(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// WAVE_FORMAT_EXTENSIBLE's extension with the given sub-format tag.
QByteArray extensible(quint16 sub, quint16 bits)
{
    // Holds cbSize 22, the valid bits, channel mask 3, then the sub-format tag followed by a fixed
    // 14-byte tail.
    return le(22, 2) + le(bits, 2) + le(0x3, 4) + le(sub, 2) +
           QByteArray::fromHex("000000001000800000aa00389b71");
}

} // namespace

TEST(WavDuration, HeaderCasesGiveTheFramesThereOrDecline)
{
    zvtest::TempDir dir;
    // Block align is 4 here, so 176400 bytes make 44100 frames.
    const QByteArray samples(44100 * 4, '\x11'); // one second of 16-bit stereo at 44.1 kHz
    const QByteArray fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<qint64> us;
    };
    // In "truncated", 44 header bytes (12 RIFF, 24 fmt, 8 data header) precede 88200 sample bytes,
    // which are 22050 frames or 500000 µs; the 3 stray bytes are dropped. In "24-bit mono", 72000
    // bytes / 3 = 24000 frames at 96 kHz = 250000 µs.
    const Case cases[] = {
        {"plain", riff(fmt + chunk("data", samples)), 1'000'000},
        // Odd-sized chunks before the samples (padded), a list after them.
        {"extra chunks",
         riff(chunk("JUNK", QByteArray(27, 'j')) + fmt + chunk("LIST", QByteArray(13, 'l')) +
              chunk("data", samples) + chunk("LIST", QByteArray(400, 'l'))),
         1'000'000},
        {"data before fmt", riff(chunk("data", samples) + fmt), 1'000'000},
        // Cut short: only the whole frames present count (half a second and a partial frame).
        {"truncated", riff(fmt + chunk("data", samples)).left(44 + 44100 * 2 + 3), 500'000},
        // A recorder that never wrote the sizes: the samples run to the end of the file.
        {"size unset", riff(fmt + chunk("data", samples, 0xFFFFFFFFu)), 1'000'000},
        {"size zero", riff(fmt + QByteArray("data") + le(0, 4) + samples), 1'000'000},
        {"fmt with cbSize",
         riff(chunk("fmt ", fmtBody(1, 1, 8000, 8, le(0, 2))) + chunk("data", QByteArray(4000, 'x'))),
         500'000},
        {"extensible float",
         riff(chunk("fmt ", fmtBody(0xFFFE, 2, 48000, 32, extensible(3, 32))) +
              chunk("data", QByteArray(48000 * 8 * 2, 'f'))),
         2'000'000},
        {"24-bit mono",
         riff(chunk("fmt ", fmtBody(1, 1, 96000, 24)) + chunk("data", QByteArray(96000 * 3 / 4, 'x'))),
         250'000},
        // Declined: FFmpeg answers these.
        {"compressed (ADPCM)",
         riff(chunk("fmt ", fmtBody(2, 1, 22050, 4)) + chunk("data", QByteArray(1000, 'a'))),
         {}},
        {"extensible other",
         riff(chunk("fmt ", fmtBody(0xFFFE, 2, 48000, 16, extensible(0x55, 16))) + chunk("data", samples)),
         {}},
        {"RF64", riff(fmt + chunk("data", samples), "RF64"), {}},
        {"big-endian RIFX", riff(fmt + chunk("data", samples), "RIFX"), {}},
        {"no fmt", riff(chunk("data", samples)), {}},
        {"no data", riff(fmt + chunk("LIST", QByteArray(10, 'l'))), {}},
        {"empty data", riff(fmt + chunk("data", QByteArray())), {}},
        {"bad block align",
         riff(QByteArray("fmt ") + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) + le(0, 4) + le(3, 2) +
              le(16, 2) + chunk("data", samples)),
         {}},
        {"zero rate", riff(chunk("fmt ", fmtBody(1, 2, 0, 16)) + chunk("data", samples)), {}},
        {"4-bit PCM", riff(chunk("fmt ", fmtBody(1, 1, 8000, 4)) + chunk("data", QByteArray(4000, 'x'))), {}},
        {"chunk past the end",
         riff(chunk("LIST", QByteArray(8, 'l'), 0x7FFFFFF0u) + fmt + chunk("data", samples)),
         {}},
        {"short fmt", riff(chunk("fmt ", QByteArray(10, '\1')) + chunk("data", samples)), {}},
        {"header only", QByteArray("RIFF\x04\0\0\0WA", 10), {}},
        {"empty", QByteArray(), {}},
    };
    // Each case gets a file named after it, and the failure message names the case.
    for (const Case &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
        zvtest::writeFile(path, c.bytes);
        EXPECT_EQ(wavDurationUs(path), c.us) << c.name;
    }
    EXPECT_EQ(wavDurationUs(dir.file("missing.wav")), std::nullopt);
    // A folder, like a missing path, gives no duration.
    EXPECT_EQ(wavDurationUs(dir.path()), std::nullopt);
    const QString fifo = dir.file("fifo.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(wavDurationUs(fifo), std::nullopt); // refused, not waited on
}

TEST(WavDuration, LengthArithmeticCannotOverflow)
{
    using platform::framesToUs;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    EXPECT_EQ(framesToUs(44100, 44100), 1'000'000);
    // One frame at 3 Hz is 333333.33 µs, truncated to 333333.
    EXPECT_EQ(framesToUs(1, 3), 333333);
    // A size claiming terabytes at one frame a second still gives its length.
    EXPECT_EQ(framesToUs(qint64(1) << 40, 1), (qint64(1) << 40) * 1'000'000);
    // The largest whole number of seconds whose microseconds still fit in qint64 comes back exact.
    EXPECT_EQ(framesToUs(kMax / 1'000'000 * 44100, 44100), kMax / 1'000'000 * 1'000'000);
    // Lengths past 64 bits of microseconds are no length.
    EXPECT_EQ(framesToUs(kMax, 44100), std::nullopt);
    EXPECT_EQ(framesToUs(kMax, 1), std::nullopt);
    // Negative frame counts and a zero rate give no length.
    EXPECT_EQ(framesToUs(-1, 44100), std::nullopt);
    EXPECT_EQ(framesToUs(10, 0), std::nullopt);
}
