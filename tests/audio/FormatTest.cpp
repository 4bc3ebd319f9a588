// Every format of the program's audio list that FFmpeg makes here: opens, plays to its end, and
// with the pre-scan knows its decoded length to the frame.
#include "AudioFixtures.h"

#include "audio/System.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace audio;
using namespace audiotest;

TEST(AudioFormats, OpenPlayToTheEndAndPrescanToTheFrame)
{
    zvtest::TempDir dir;
    const QString source = writeWav(dir.file("source.wav"), 44100 * 3 / 2, sine(440, 0.5));
    struct Format {
        const char *file;
        QStringList codec;
    };
    const std::vector<Format> formats = {
        {"a.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}},
        {"a.ogg", {"-c:a", "libvorbis"}},
        {"a.flac", {"-c:a", "flac"}},
        {"a.m4a", {"-c:a", "aac"}},
        {"a.aac", {"-c:a", "aac", "-f", "adts"}},
        {"a.ac3", {"-c:a", "ac3"}},
        {"a.aiff", {"-c:a", "pcm_s16be"}},
        {"a.mp2", {"-c:a", "mp2"}},
        {"a.mpa", {"-c:a", "mp2", "-f", "mp2"}},
        {"a.wv", {"-c:a", "wavpack"}},
        {"a.opus", {"-c:a", "libopus"}},
        {"a.wma", {"-c:a", "wmav2"}},
    };
    System sys{Config{.manualClock = true}};
    ASSERT_TRUE(sys.init(1));
    for (const auto &f : formats) {
        SCOPED_TRACE(f.file);
        const QString path = dir.file(f.file);
        ASSERT_TRUE(ffmpeg(QStringList{"-i", source} + f.codec + QStringList{path}));
        const std::int64_t decoded = oracleFrames(path);

        const StreamId quick = sys.open(1, path.toStdString(), false);
        ASSERT_NE(quick, 0u) << static_cast<int>(System::lastError());
        // Without the pre-scan the length is the container's word: near 1.5 s.
        EXPECT_NEAR(sys.toSeconds(quick, sys.length(quick)), 1.5, 0.1);

        const StreamId exact = sys.open(1, path.toStdString(), true);
        ASSERT_NE(exact, 0u);
        EXPECT_EQ(sys.length(exact), decoded * 4);
        int ends = 0;
        sys.onEvent(exact, Event::End, [&](const Notice &) { ++ends; });
        sys.play(exact);
        sys.advance(2000);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(sys.position(exact), decoded * 4);
        sys.freeStream(quick);
        sys.freeStream(exact);
    }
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
