// Every format of the program's audio list that FFmpeg makes here: its exact length without a
// decode, and its playing to that end.
#include "AudioFixtures.h"

#include "audio/Decoder.h"
#include "audio/FileLength.h"
#include "audio/System.h"
#include "support/BareMp3.h"
#include "support/HostileMedia.h"
#include "support/testsupport.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace audio;
using namespace audiotest;

namespace
{

QByteArray be32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray le32(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// File offsets of the audio packets ffprobe finds.
std::vector<qint64> packetOffsets(const QString &path)
{
    QProcess p;
    p.start("ffprobe",
            {"-v", "error", "-select_streams", "a", "-show_entries", "packet=pos", "-of", "csv=p=0", path});
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "ffprobe is needed for this test and could not be started";
        return {};
    }
    p.waitForFinished(60000);
    std::vector<qint64> offsets;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            offsets.push_back(line.trimmed().toLongLong());
    return offsets;
}

// A VBRI header frame (as Fraunhofer's encoder writes) in front of a header-less VBR MP3.
QByteArray withVbri(const QByteArray &mp3, std::uint32_t frames)
{
    QByteArray frame(417, '\0'); // MPEG 1 Layer III, 128 kbit/s, 44100 Hz, no padding
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = mp3[3];
    const QByteArray vbri = QByteArray("VBRI") + QByteArray("\x00\x01\x04\x00\x00\x50", 6) +
                            be32(std::uint32_t(mp3.size() + frame.size())) + be32(frames);
    frame.replace(36, vbri.size(), vbri);
    return frame + mp3;
}

QByteArray apeTag()
{
    const QByteArray item = le32(5) + le32(0) + QByteArray("Title\0Hello", 11);
    const QByteArray size = le32(std::uint32_t(item.size() + 32));
    const QByteArray head = QByteArray("APETAGEX") + le32(2000) + size + le32(1);
    return head + le32(0xA0000000u) + QByteArray(8, '\0') + item + head + le32(0x80000000u) +
           QByteArray(8, '\0');
}

QByteArray lyrics3()
{
    const QByteArray body = QByteArray("LYRICSBEGIN") + "IND0000210" + "LYR00005hello";
    return body + QByteArray::number(body.size()).rightJustified(6, '0') + "LYRICS200";
}

QByteArray id3v1()
{
    QByteArray t = QByteArray("TAG") + QByteArray("A title").leftJustified(30, '\0');
    return t.leftJustified(128, '\0');
}

} // namespace

// The engine's length of every format it plays is what a full decode yields, within the tolerance
// given (0 where the figure can be exact to the sample, else one codec frame), known at open
// without decoding; where only a packet count tells, it is corrected after the open (here by the
// next advance). Each file then plays to that end.
TEST(AudioLengths, EveryFormatWithinOneCodecFrameOfAFullDecode)
{
    zvtest::TempDir dir;
    const QString source = writeWav(dir.file("source.wav"), 44100 * 3 / 2, sine(440, 0.5));
    const QString tone = QStringLiteral("sine=frequency=440:duration=4.1:sample_rate=44100");
    const auto make = [&](const QString &name, const QStringList &args) {
        const QString path = dir.file(name);
        EXPECT_TRUE(ffmpeg(QStringList{"-f", "lavfi", "-i", tone, "-ac", "2"} + args + QStringList{path}));
        return path;
    };
    const auto derive = [&](const QString &name, const QByteArray &bytes) {
        zvtest::writeFile(dir.file(name), bytes);
        return dir.file(name);
    };
    const QString lame = "libmp3lame";
    const QString vbr = make("vbr.mp3", {"-c:a", lame, "-q:a", "4"});
    const QString bare =
        make("bare.mp3", {"-c:a", lame, "-q:a", "4", "-write_xing", "0", "-id3v2_version", "0"});
    const QString cbr = make("cbr.mp3", {"-c:a", lame, "-b:a", "128k"});
    const QByteArray vbrBytes = zvtest::readFile(vbr);
    const QByteArray bareBytes = zvtest::readFile(bare);
    const std::vector<qint64> bareFrames = packetOffsets(bare);
    ASSERT_GT(bareFrames.size(), 100u);
    const qint64 middle = bareFrames[bareFrames.size() / 2];
    QByteArray zeroFrames = vbrBytes;
    const qsizetype xing = zeroFrames.indexOf("Xing");
    ASSERT_GT(xing, 0);
    zeroFrames.replace(xing + 8, 4, QByteArray(4, '\0'));

    struct Case {
        QString path;
        int tolerance; // frames at 44100 Hz
        bool counted;  // the exact figure needs a packet count
    };
    const std::vector<Case> cases = {
        {cbr, 0, false},
        {vbr, 0, false},
        {derive("vbri.mp3", withVbri(bareBytes, std::uint32_t(bareFrames.size()))), 0, false},
        {bare, 0, false},
        {derive("zero.mp3", zeroFrames), 0, false},
        {make("mpeg2.mp3", {"-ar", "22050", "-c:a", lame, "-q:a", "4"}), 2, false},
        {make("mpeg25.mp3", {"-ar", "11025", "-c:a", lame, "-q:a", "4", "-write_xing", "0"}), 4, false},
        {make("mono.mp3", {"-ac", "1", "-c:a", lame, "-b:a", "64k"}), 0, false},
        {derive("cut.mp3", vbrBytes.left(vbrBytes.size() * 2 / 3 + 7)), 0, false},
        {derive("junk.mp3", bareBytes.left(middle) + QByteArray(777, 'j') + bareBytes.mid(middle)), 0, false},
        {derive("zeros.mp3", bareBytes.left(middle) + QByteArray(300, '\0') + bareBytes.mid(middle)), 0,
         false},
        {derive("trailers.mp3", vbrBytes + apeTag() + lyrics3() + id3v1()), 0, false},
        {make("layer2.mp2", {"-c:a", "mp2"}), 0, false},
        {make("a.ogg", {"-c:a", "libvorbis"}), 0, false},
        {make("a.opus", {"-c:a", "libopus"}), 2, false},
        {make("a.flac", {"-c:a", "flac"}), 0, false},
        {make("a.wav", {"-c:a", "pcm_s16le"}), 0, false},
        {make("a.aiff", {"-c:a", "pcm_s16be"}), 0, false},
        {make("a.m4a", {"-c:a", "aac"}), 1024, false},
        {make("a.wma", {"-c:a", "wmav2"}), 2048, false},
        {make("a.wv", {"-c:a", "wavpack"}), 0, false},
        {make("a.ac3", {"-c:a", "ac3"}), 0, true},
        {make("a.aac", {"-c:a", "aac", "-f", "adts"}), 0, true},
    };
    System sys{Config{.manualClock = true}};
    ASSERT_TRUE(sys.init(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::int64_t decoded = oracleFrames(c.path);
        ASSERT_GT(decoded, 44100);
        const StreamId s = sys.open(1, c.path.toStdString(), false);
        ASSERT_NE(s, 0u) << static_cast<int>(System::lastError());
        // Near at once; exact from the open, or after the count.
        EXPECT_NEAR(sys.length(s) / 4, decoded, c.counted ? 44100 / 10 : c.tolerance);
        sys.advance(0);
        EXPECT_NEAR(sys.length(s) / 4, decoded, c.tolerance);
        // The browser's and the carts' reading is the very same length.
        const std::optional<FileLength> shared = exactLength(c.path.toStdString());
        ASSERT_TRUE(shared.has_value());
        EXPECT_EQ(shared->frames44100(), sys.length(s) / 4);

        int ends = 0;
        sys.onEvent(s, Event::End, [&](const Notice &) { ++ends; });
        sys.play(s);
        sys.advance(4500);
        EXPECT_EQ(ends, 1);
        EXPECT_NEAR(sys.position(s) / 4, decoded, c.tolerance);
        sys.freeStream(s);
    }
}

// An 8 KB MP3 whose Xing header, left from a longer file, claims 31 minutes while naming the
// file's true size: the walk's length stands, as a full decode finds it.
TEST(AudioLengths, AVbrHeaderClaimingMoreThanTheBytesHoldIsNotTrusted)
{
    zvtest::TempDir dir;
    const QString path = dir.file("stale.mp3");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.74:sample_rate=44100", "-ac", "2",
                        "-c:a", "libmp3lame", "-q:a", "4", path}));
    QByteArray bytes = zvtest::readFile(path);
    const qsizetype xing = bytes.indexOf("Xing");
    ASSERT_GT(xing, 0);
    ASSERT_EQ(bytes[xing + 7] & 3, 3); // frames and bytes present
    bytes.replace(xing + 8, 4, be32(31 * 60 * 44100 / 1152));
    zvtest::writeFile(path, bytes);
    ASSERT_LT(bytes.size(), 16 * 1024);

    const std::int64_t decoded = oracleFrames(path);
    ASSERT_GT(decoded, 44100 / 2);
    const std::optional<FileLength> length = exactLength(path.toStdString());
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(length->frames44100(), decoded, 1152);
}

// A WAV whose 16-bit PCM data is a DTS stream (as on DTS music discs) plays as DTS, not as noise:
// the shortened format probe at open still sees enough of it.
TEST(AudioFormats, DtsInsidePcmWavIsDecodedAsDts)
{
    zvtest::TempDir dir;
    const QString source = writeWav(dir.file("source.wav"), 44100, sine(440, 0.5));
    const QString dts = dir.file("a.dts");
    const QString wav = dir.file("dts.wav");
    ASSERT_TRUE(ffmpeg({"-i", source, "-c:a", "dca", "-strict", "-2", dts}));
    ASSERT_TRUE(ffmpeg({"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", dts, "-c", "copy", wav}));

    System sys{Config{.manualClock = true}};
    ASSERT_TRUE(sys.init(1));
    ASSERT_TRUE(sys.capture(1, true));
    const StreamId s = sys.open(1, wav.toStdString(), false);
    ASSERT_NE(s, 0u) << static_cast<int>(System::lastError());
    sys.play(s);
    sys.advance(500);
    const auto out = sys.takeCaptured(1);
    ASSERT_EQ(out.size(), 2u * 22050);
    float peak = 0;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    // The tone peaks at 0.5; the bitstream read as samples swings to full scale.
    EXPECT_GT(peak, 0.3f);
    EXPECT_LT(peak, 0.7f);
}

// A playlist, a concat list or a pattern pointing at named pipes, named like sound files: the
// decoder (carts and the cue window), the length readers and the count refuse them at once.
TEST(AudioFormats, FilesThatPullInOtherFilesAreRefusedWithoutBlocking)
{
    zvtest::TempDir dir;
    QStringList pipes;
    const QList<zvtest::HostileMedia> files = zvtest::makeHostileMedia(dir.file(""), pipes);
    for (const zvtest::HostileMedia &f : files) {
        const std::string path = QFile::encodeName(f.path).toStdString();
        bool decoded = true, measured = true, counted = true, demuxed = true;
        Error error = Error::Ok;
        EXPECT_TRUE(zvtest::returnsWithin(
            [&] {
                decoded = Decoder::open(path, false, error) != nullptr;
                measured = exactLength(path).has_value();
                demuxed = demuxerLength(path).has_value();
                counted = countLength(path).has_value();
            },
            20000, pipes))
            << f.name.toStdString();
        EXPECT_FALSE(decoded) << f.name.toStdString();
        EXPECT_EQ(error, Error::FileFormat) << f.name.toStdString();
        EXPECT_FALSE(measured) << f.name.toStdString();
        EXPECT_FALSE(demuxed) << f.name.toStdString();
        EXPECT_FALSE(counted) << f.name.toStdString();
    }
}

// A header-less MP3 started through openAsync opens with FFmpeg's estimate (here far too short)
// and gets the walk's exact length after the open, as a counted format does; open() walks at once.
TEST(AudioLengths, AHeaderlessMp3StartedAtOnceGetsItsWalkedLengthAfterTheOpen)
{
    zvtest::TempDir dir;
    const QString path = dir.file("bare.mp3");
    ASSERT_TRUE(zvtest::makeBareMp3(path, 1000, 5000));
    const std::int64_t decoded = oracleFrames(path);
    ASSERT_GT(decoded, 44100 * 6);

    System sys{Config{.manualClock = true}};
    ASSERT_TRUE(sys.init(1));
    const StreamId at = sys.open(1, path.toStdString(), false);
    EXPECT_EQ(sys.length(at) / 4, decoded);
    const StreamId s = sys.openAsync(1, path.toStdString(), false);
    ASSERT_NE(s, 0u);
    EXPECT_LT(sys.length(s) / 4, decoded / 2); // the estimate from the first frame's bit rate
    EXPECT_FALSE(sys.lengthFinal(s));
    int finals = 0;
    sys.onEvent(s, Event::LengthFinal, [&](const Notice &) { ++finals; });
    sys.advance(0);
    EXPECT_EQ(sys.length(s) / 4, decoded);
    EXPECT_TRUE(sys.lengthFinal(s));
    EXPECT_EQ(finals, 1);
    int ends = 0;
    sys.onEvent(s, Event::End, [&](const Notice &) { ++ends; });
    sys.play(s);
    sys.advance(6500);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sys.position(s) / 4, decoded);
}
