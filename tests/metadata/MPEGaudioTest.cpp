#include <gtest/gtest.h>

#include "MetadataFixtures.h"
#include "metadata/MPEGaudio.h"
#include "support/testsupport.h"

using namespace metadata;

namespace
{

QByteArray header(quint8 b1, quint8 b2, quint8 b3)
{
    return QByteArray{"\xFF"} + char(b1) + char(b2) + char(b3);
}

// n frames with the given header bytes, each as long as the header says, filled with 0x55.
QByteArray frames(const QByteArray &h, int n)
{
    const FrameData f = TMPEGaudio::UnpackHeader(reinterpret_cast<const quint8 *>(h.constData()));
    QByteArray one = h + QByteArray(TMPEGaudio::FrameLengthOf(f) - 4, '\x55');
    return one.repeated(n);
}

// A first frame carrying a Xing header at the offset for its mode, then plain frames.
QByteArray xingFile(const QByteArray &h, quint32 flags, quint32 nFrames, quint32 bytes,
                    const QByteArray &vendor, int plain = 8, const QByteArray &name = "Xing")
{
    const FrameData f = TMPEGaudio::UnpackHeader(reinterpret_cast<const quint8 *>(h.constData()));
    QByteArray first = frames(h, 1);
    first.replace(4, TMPEGaudio::VbrOffsetOf(f) - 4, QByteArray(TMPEGaudio::VbrOffsetOf(f) - 4, '\0'));
    QByteArray x = name + mdtest::be32(flags);
    if (flags & 1)
        x += mdtest::be32(nFrames);
    if (flags & 2)
        x += mdtest::be32(bytes);
    if (flags & 4)
        x += QByteArray(100, '\x01');
    if (flags & 8)
        x += mdtest::be32(57);
    x += vendor;
    first.replace(TMPEGaudio::VbrOffsetOf(f), x.size(), x);
    return first + frames(h, plain);
}

struct Read {
    TMPEGaudio m;
    bool ok = false;
    Read(const QByteArray &bytes)
    {
        zvtest::TempDir dir;
        zvtest::writeFile(dir.file("a.mp3"), bytes);
        ok = m.ReadFromFile(dir.file("a.mp3"));
    }
};

const QByteArray kStereo128 = header(0xFB, 0x90, 0x44); // MPEG 1 Layer III, 128 kbit/s, 44100 Hz, original

} // namespace

TEST(MPEGaudio, HeaderValidityAndFrameLength)
{
    struct Case {
        QByteArray h;
        bool valid;
        int length;
    };
    const Case cases[] = {
        {header(0xFB, 0x90, 0x00), true, 417}, // MPEG 1 Layer III 128k 44.1k
        {header(0xFB, 0x92, 0x00), true, 418}, // with padding
        {header(0xFF, 0xE0, 0x00), true, 487}, // MPEG 1 Layer I 448k 44.1k
        {header(0xFF, 0xE2, 0x00), true, 491}, // Layer I pads with 4 bytes
        {header(0xF3, 0x80, 0xC0), true, 208}, // MPEG 2 Layer III 64k 22.05k
        {header(0xE3, 0x40, 0xC0), true, 208}, // MPEG 2.5 Layer III 32k 11.025k
        {header(0xEB, 0x90, 0x00), false, 0},  // reserved version
        {header(0xF9, 0x90, 0x00), false, 0},  // reserved layer
        {header(0xFB, 0x00, 0x00), false, 0},  // free format
        {header(0xFB, 0xF0, 0x00), false, 0},  // bit-rate index 15
        {header(0xFB, 0x9C, 0x00), false, 0},  // sample-rate index 3
        {header(0xFB, 0x90, 0x02), false, 0},  // emphasis 2
        {QByteArray("\xFE\xFB\x90\x00", 4), false, 0},
    };
    for (const Case &c : cases) {
        const auto *b = reinterpret_cast<const quint8 *>(c.h.constData());
        EXPECT_EQ(TMPEGaudio::HeaderIsValid(b), c.valid) << c.h.toHex().toStdString();
        if (c.valid) {
            EXPECT_EQ(TMPEGaudio::FrameLengthOf(TMPEGaudio::UnpackHeader(b)), c.length)
                << c.h.toHex().toStdString();
        }
    }
}

TEST(MPEGaudio, CbrDurationFromTheFirstFrame)
{
    // 1,000,000 audio bytes at 128 kbit/s after a tag, with an ID3v1 tag at the end.
    QByteArray audio = frames(kStereo128, 2398);
    audio += QByteArray(1000000 - audio.size(), '\x55');
    QByteArray v1(128, '\0');
    v1.replace(0, 3, "TAG");
    const QByteArray id3 = mdtest::tag(3, mdtest::textFrame(3, "TIT2", "T"), 500);
    Read r(QByteArray("junk") + audio);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.m.Frame().Position, 4);
    Read t(id3 + audio + v1);
    ASSERT_TRUE(t.ok);
    EXPECT_TRUE(t.m.Frame().Found);
    EXPECT_EQ(t.m.Frame().Position, 0);
    EXPECT_EQ(t.m.Frame().Size, 417);
    EXPECT_FALSE(t.m.VBR().Found);
    EXPECT_DOUBLE_EQ(t.m.Duration(), 62.5);
    EXPECT_EQ(t.m.BitRate(), 128);
    EXPECT_EQ(t.m.SampleRate(), 44100);
    EXPECT_EQ(t.m.Frames(), 1000000 / 417);
    EXPECT_EQ(t.m.Version(), "MPEG 1");
    EXPECT_EQ(t.m.Layer(), "Layer III");
    EXPECT_EQ(t.m.ChannelMode(), "Joint Stereo");
    EXPECT_EQ(t.m.Emphasis(), "None");
    EXPECT_EQ(t.m.ID3v2().Title(), "T");
    EXPECT_TRUE(t.m.ID3v1().Exists());
    EXPECT_TRUE(t.m.Valid());
}

TEST(MPEGaudio, XingHeaderAtTheOffsetOfEachMode)
{
    struct Case {
        const char *name;
        QByteArray h;
        int coefficient, rate;
    };
    const Case cases[] = {
        {"MPEG 1 stereo (36)", header(0xFB, 0x90, 0x00), 144, 44100},
        {"MPEG 1 mono (21)", header(0xFB, 0x90, 0xC0), 144, 44100},
        {"MPEG 2 stereo (21)", header(0xF3, 0x80, 0x00), 72, 22050},
        {"MPEG 2 mono (13)", header(0xF3, 0x80, 0xC0), 72, 22050},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read r(xingFile(c.h, 0x0F, 1000, 200000, "LAME3.99r", 260));
        ASSERT_TRUE(r.ok);
        ASSERT_TRUE(r.m.VBR().Found);
        EXPECT_EQ(r.m.VBR().Frames, 1000);
        EXPECT_EQ(r.m.VBR().Bytes, 200000);
        EXPECT_EQ(r.m.VBR().Scale, 57);
        EXPECT_EQ(r.m.Frames(), 1000);
        EXPECT_DOUBLE_EQ(r.m.Duration(), 1000.0 * c.coefficient * 8 / c.rate);
        EXPECT_EQ(r.m.BitRate(), qRound(200.0 * c.rate / c.coefficient / 1000));
        EXPECT_EQ(r.m.Encoder(), "LAME 3.99");
    }
    Read r(xingFile(kStereo128, 0x0F, 1000, 200000, "LAME3.99r", 260));
    EXPECT_NEAR(r.m.Duration(), 26.12, 0.005);
}

TEST(MPEGaudio, XingFlagsSayWhichFieldsArePresent)
{
    // Only the byte count: no frame count, so duration comes from the audio size.
    Read r(xingFile(kStereo128, 0x02, 0, 5000, "GOGO1234"));
    ASSERT_TRUE(r.m.VBR().Found);
    EXPECT_EQ(r.m.VBR().Frames, 0);
    EXPECT_EQ(r.m.VBR().Bytes, 5000);
    EXPECT_EQ(r.m.VBR().VendorID.left(4), "GOGO");
    EXPECT_EQ(r.m.EncoderID(), 5);
    EXPECT_EQ(r.m.BitRate(), 128);
    EXPECT_DOUBLE_EQ(r.m.Duration(), 9 * 417 / 128.0 / 1000 * 8);

    // Frames and quality without a table of contents: the vendor follows the quality.
    Read q(xingFile(kStereo128, 0x09, 300, 0, "LAME3.100"));
    EXPECT_EQ(q.m.VBR().Frames, 300);
    EXPECT_EQ(q.m.VBR().Scale, 57);
    EXPECT_EQ(q.m.VBR().VendorID, "LAME3.10");
    EXPECT_EQ(q.m.Encoder(), "LAME 3.10");
}

TEST(MPEGaudio, InfoHeaderCountsFramesWithoutMakingTheFileVbr)
{
    Read r(xingFile(kStereo128, 0x0F, 8, 8 * 417, "LAME3.100", 8, "Info"));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.m.VBR().Found);
    EXPECT_EQ(QByteArray(r.m.VBR().ID, 4), "Info");
    EXPECT_EQ(r.m.Frames(), 8);
    EXPECT_DOUBLE_EQ(r.m.Duration(), 8 * 1152.0 / 44100);
    EXPECT_EQ(r.m.BitRate(), 128);
}

TEST(MPEGaudio, VbriHeaderSitsThirtyTwoBytesAfterTheFrameHeader)
{
    // A mono frame, where a Xing header would be 21 bytes in: VBRI is still at 36.
    const QByteArray h = header(0xFB, 0x90, 0xC0);
    QByteArray first = frames(h, 1);
    first.replace(4, 32, QByteArray(32, '\0'));
    const QByteArray vbri =
        QByteArray("VBRI\0\x01\x04\x00\0\x4B", 10) + mdtest::be32(300000) + mdtest::be32(2000);
    first.replace(36, vbri.size(), vbri);
    Read r(first + frames(h, 520));
    ASSERT_TRUE(r.m.VBR().Found);
    EXPECT_EQ(QByteArray(r.m.VBR().ID, 4), "VBRI");
    EXPECT_EQ(r.m.VBR().Frames, 2000);
    EXPECT_EQ(r.m.VBR().Bytes, 300000);
    EXPECT_EQ(r.m.VBR().Scale, 0x4B);
    EXPECT_EQ(r.m.Encoder(), "FhG");
    EXPECT_DOUBLE_EQ(r.m.Duration(), 2000 * 1152.0 / 44100);
}

// A header left from a longer file claims more frames than the bytes can hold even at the lowest
// bit rate: the duration comes from the audio's size instead.
TEST(MPEGaudio, AFrameCountTheBytesCannotHoldIsNotBelieved)
{
    // 21 frames of 417 bytes claiming 31 minutes; 85 frames are the most 8757 bytes hold at 32 kbit/s.
    Read stale(xingFile(kStereo128, 0x03, 80000, 21 * 417, "LAME3.100", 20));
    ASSERT_TRUE(stale.ok);
    EXPECT_NEAR(stale.m.Duration(), 21 * 417 * 8 / 128000.0, 1e-9);
    Read edge(xingFile(kStereo128, 0x03, 81, 21 * 417, "LAME3.100", 20));
    EXPECT_DOUBLE_EQ(edge.m.Duration(), 81 * 1152.0 / 44100);
    Read past(xingFile(kStereo128, 0x03, 86, 21 * 417, "LAME3.100", 20));
    EXPECT_NEAR(past.m.Duration(), 21 * 417 * 8 / 128000.0, 1e-9);
}

TEST(MPEGaudio, FrameSearch)
{
    // A header whose follower is not a header is passed over.
    const QByteArray lone = kStereo128 + QByteArray(100, '\x55');
    Read r(lone + frames(kStereo128, 6));
    ASSERT_TRUE(r.m.Frame().Found);
    EXPECT_EQ(r.m.Frame().Position, lone.size());

    // Free-format headers never count, even in a row.
    QByteArray free = header(0xFB, 0x00, 0x00) + QByteArray(413, '\x55');
    Read f(free.repeated(10));
    EXPECT_TRUE(f.ok);
    EXPECT_FALSE(f.m.Frame().Found);

    // Junk of more than 1729 bytes after a large tag: the second look is halfway through the
    // audio, counted from the tag's end, not from the file's start.
    const QByteArray tag = mdtest::tag(3, mdtest::textFrame(3, "TIT2", "Big"), 20000);
    Read j(tag + QByteArray(3000, '\x11') + frames(kStereo128, 20));
    ASSERT_TRUE(j.ok);
    EXPECT_TRUE(j.m.Frame().Found);
    EXPECT_EQ(j.m.ID3v2().Title(), "Big");

    // Positions are file positions past the first tag on every search path, and the VBR header is
    // read in the frame the search settles on: after junk, and after a second tag.
    const QByteArray vbr = xingFile(kStereo128, 3, 1000, 1000 * 417, "LAME3.99", 260);
    const QByteArray second = mdtest::tag(3, mdtest::textFrame(3, "TALB", "Second"), 4000);
    struct Case {
        const char *name;
        QByteArray bytes;
        qint32 position;
    };
    const Case cases[] = {
        {"junk", tag + QByteArray(3000, '\x11') + vbr, 3000},
        {"second tag", tag + second + vbr, qint32(second.size())},
        {"junk after a second tag", tag + second + QByteArray(5000, '\x11') + vbr,
         qint32(second.size() + 5000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Read v(c.bytes);
        ASSERT_TRUE(v.ok);
        ASSERT_TRUE(v.m.Frame().Found);
        EXPECT_EQ(v.m.Frame().Position, c.position);
        EXPECT_TRUE(v.m.VBR().Found);
        EXPECT_NEAR(v.m.Duration(), 1000 * 1152 / 44100.0, 1e-9);
        EXPECT_EQ(v.m.ID3v2().Title(), "Big");
    }

    // A short first read without a frame: no second look; True with everything reset.
    Read s(mdtest::tag(3, mdtest::textFrame(3, "TIT2", "Gone"), 0) + QByteArray(2000, '\x11'));
    EXPECT_TRUE(s.ok);
    EXPECT_FALSE(s.m.Frame().Found);
    EXPECT_EQ(s.m.ID3v2().Title(), "");
    EXPECT_EQ(s.m.Version(), "MPEG ?");
    EXPECT_EQ(s.m.SampleRate(), 0);
    EXPECT_EQ(s.m.ChannelMode(), "Unknown");
    EXPECT_EQ(s.m.Emphasis(), "Unknown");
    EXPECT_EQ(s.m.Duration(), 0);
    EXPECT_EQ(s.m.EncoderID(), 0);
}

TEST(MPEGaudio, ValidityBounds)
{
    // 22857 bytes over 1000 frames is 7 kbit/s.
    Read low(xingFile(kStereo128, 0x03, 1000, 22857, "xxxxxxxx"));
    EXPECT_EQ(low.m.BitRate(), 7);
    EXPECT_FALSE(low.m.Valid());
    // Counts no encoder writes stay inside the 16-bit bit rate.
    Read huge(xingFile(kStereo128, 0x03, 1, 0x7FFFFFFF, "xxxxxxxx"));
    EXPECT_EQ(huge.m.BitRate(), 65535);
    EXPECT_FALSE(huge.m.Valid());
    Read negative(xingFile(header(0xFB, 0x92, 0x00), 0x03, 1000, 10, "xxxxxxxx"));
    EXPECT_EQ(negative.m.BitRate(), 0);

    // 1440 bytes at 128 kbit/s last 0.09 s; the file is shorter than the end-of-file look.
    QByteArray shortAudio = frames(kStereo128, 3);
    shortAudio += QByteArray(1440 - shortAudio.size(), '\x55');
    Read brief(shortAudio);
    EXPECT_TRUE(brief.ok);
    EXPECT_NEAR(brief.m.Duration(), 0.09, 1e-9);
    EXPECT_FALSE(brief.m.Valid());

    // 5600 bytes at 448 kbit/s (Layer I) last exactly 0.1 s.
    QByteArray top = frames(header(0xFF, 0xE0, 0x00), 11);
    top += QByteArray(5600 - top.size(), '\x55');
    Read edge(top);
    EXPECT_EQ(edge.m.BitRate(), 448);
    EXPECT_EQ(edge.m.Layer(), "Layer I");
    EXPECT_TRUE(edge.m.Valid());
}

TEST(MPEGaudio, VendorFoundNearTheEndAndTagsOfAShortFile)
{
    QByteArray audio = frames(kStereo128, 6);
    audio.replace(audio.size() - 300, 9, "LAME3.98r");
    QByteArray v1(128, '\0');
    v1.replace(0, 8, "TAGShort");
    Read r(mdtest::tag(3, mdtest::textFrame(3, "TIT2", "Small"), 10) + audio + v1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.m.ID3v2().Title(), "Small");
    EXPECT_EQ(r.m.ID3v1().Title(), "Short");
    EXPECT_EQ(r.m.Encoder(), "LAME 3.98");

    // Under 128 bytes: no ID3v1 tag can be there, and the frames and the ID3v2 tag still read.
    const QByteArray tiny = header(0xF5, 0x14, 0xC0); // MPEG 2 Layer II, 8 kbit/s, 24000 Hz: 48 bytes
    const QByteArray shortFile = mdtest::tag(3, mdtest::textFrame(3, "TIT2", "T"), 0) + frames(tiny, 2);
    ASSERT_LT(shortFile.size(), 128);
    Read t(shortFile);
    EXPECT_TRUE(t.ok);
    EXPECT_TRUE(t.m.Frame().Found);
    EXPECT_EQ(t.m.SampleRate(), 24000);
    EXPECT_EQ(t.m.ID3v2().Title(), "T");
    EXPECT_FALSE(t.m.ID3v1().Exists());

    TMPEGaudio m;
    zvtest::TempDir dir;
    EXPECT_FALSE(m.ReadFromFile(dir.file("missing.mp3")));
}
