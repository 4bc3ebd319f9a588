// Volume, slides, levels, damping and the mixed output of a device, on the manual clock.
#include "AudioFixtures.h"

#include "audio/System.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace audio;
using namespace audiotest;

namespace
{

// Per-test harness with temporary files, a System on the manual clock that the tests drive through
// advance(ms), and the notices its callbacks have received, kept in arrival order.
struct Fixture {
    zvtest::TempDir dir;
    System sys{Config{.manualClock = true}};
    std::vector<Notice> notices;
    Fixture() { EXPECT_TRUE(sys.init(1)); }
    StreamId open(const QString &name, std::int64_t frames, const FrameFn &fn)
    {
        // Writes the frames made by fn to a WAV in the temp dir and opens it on device 1; a zero
        // id marks a failed open.
        const StreamId s = sys.open(1, writeWav(dir.file(name), frames, fn).toStdString(), false);
        EXPECT_NE(s, 0u);
        return s;
    }
    SyncId watch(StreamId s, Event e)
    {
        // Appends each notice of event e on stream s to notices, so a test can check both how many
        // arrived and in what order.
        return sys.onEvent(s, e, [this](const Notice &n) { notices.push_back(n); });
    }
};

} // namespace

TEST(AudioSlide, EndsOnTimeWhilePlayingPausedAndEnded)
{
    Fixture f;
    const StreamId playing = f.open("p.wav", 5 * 44100, sine(440, 0.5));
    const StreamId paused = f.open("q.wav", 5 * 44100, sine(440, 0.5));
    // 441 frames are 10 ms at 44100 Hz, so this stream has already stopped when its slide starts.
    const StreamId ended = f.open("e.wav", 441, sine(440, 0.5));
    for (StreamId s : {playing, paused, ended})
        f.sys.play(s);
    f.sys.advance(100);
    f.sys.pause(paused);
    ASSERT_EQ(f.sys.activity(ended), Activity::Stopped);

    const std::vector<StreamId> order = {playing, paused, ended};
    for (StreamId s : order) {
        f.watch(s, Event::SlideEnd);
        // The slide goes from volume 1 to 0 over 300 ms, and the test expects it to run the same
        // way whether the stream plays, is paused or has ended.
        ASSERT_TRUE(f.sys.slideVolume(s, 0.0f, 300));
    }
    // Halfway through a linear slide from 1 to 0, 150 of 300 ms gives 0.5.
    f.sys.advance(150);
    for (StreamId s : order)
        EXPECT_NEAR(*f.sys.volume(s), 0.5f, 0.01f);
    f.sys.advance(149);
    EXPECT_TRUE(f.notices.empty());
    // The 300th millisecond ends all three slides together, and their notices come in the order
    // the slides were started.
    f.sys.advance(1);
    ASSERT_EQ(f.notices.size(), 3u);
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(f.notices[i].stream, order[i]);
        EXPECT_EQ(f.notices[i].event, Event::SlideEnd);
        EXPECT_EQ(*f.sys.volume(order[i]), 0.0f);
    }
    f.sys.advance(500);
    EXPECT_EQ(f.notices.size(), 3u);
}

TEST(AudioSlide, ZeroTimeEndsAtOnceAndANewSlideReplacesTheRunningOne)
{
    Fixture f;
    const StreamId s = f.open("a.wav", 5 * 44100, sine(440, 0.5));
    f.sys.play(s);
    f.watch(s, Event::SlideEnd);
    // A zero-time slide sets the volume and sends its notice inside the call itself, before any
    // advance.
    ASSERT_TRUE(f.sys.slideVolume(s, 0.25f, 0));
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(*f.sys.volume(s), 0.25f);

    f.watch(s, Event::SlideEnd);
    f.sys.slideVolume(s, 0.0f, 1000);
    f.sys.advance(200);
    // The replaced slide sends nothing: a fade-out begun during a fade-in or a TALK slide waits
    // on this notice to end its cart, and must not see the old slide's end.
    f.sys.slideVolume(s, 1.0f, 400);
    f.sys.advance(399);
    EXPECT_EQ(f.notices.size(), 1u);
    EXPECT_LT(*f.sys.volume(s), 1.0f);
    f.sys.advance(1);
    EXPECT_EQ(f.notices.size(), 2u);
    EXPECT_EQ(*f.sys.volume(s), 1.0f);
    // This passes the time when the replaced 1000 ms slide would have ended, and the volume stays
    // at 1.
    f.sys.advance(1000);
    EXPECT_EQ(*f.sys.volume(s), 1.0f);
}

TEST(AudioSlide, SettingTheVolumeKeepsTheSlideRunning)
{
    Fixture f;
    const StreamId s = f.open("a.wav", 5 * 44100, sine(440, 0.5));
    f.sys.play(s);
    f.watch(s, Event::SlideEnd);
    f.sys.slideVolume(s, 0.0f, 1000);
    f.sys.advance(500);
    ASSERT_TRUE(f.sys.setVolume(s, 0.8f)); // the fader follows, the fade goes on
    EXPECT_EQ(*f.sys.volume(s), 0.8f);
    // The slide keeps its end time and carries the new value down: 0.8 toward 0 over the remaining
    // 500 ms reads 0.4 after 250 ms.
    f.sys.advance(250);
    EXPECT_NEAR(*f.sys.volume(s), 0.4f, 0.01f);
    f.sys.advance(250);
    EXPECT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(*f.sys.volume(s), 0.0f);
    // Out-of-range values are clamped.
    f.sys.setVolume(s, 3.0f);
    EXPECT_EQ(*f.sys.volume(s), 1.0f);
    f.sys.setVolume(s, -1.0f);
    EXPECT_EQ(*f.sys.volume(s), 0.0f);
}

TEST(AudioLevel, PeaksPerSideBeforeTheVolume)
{
    Fixture f;
    // Levels are peaks on a 32768 scale, so an amplitude of 1.0 reads about 32768 and 0.5 reads
    // about 16384.
    const StreamId full = f.open("full.wav", 2 * 44100, square(100, 1.0, 1.0));
    const StreamId left = f.open("left.wav", 2 * 44100, square(100, 0.5, 0.0));
    EXPECT_EQ(f.sys.level(full).left, 0); // not playing
    f.sys.play(full);
    f.sys.play(left);
    f.sys.advance(100);
    EXPECT_NEAR(f.sys.level(full).left, 32768, 2);
    EXPECT_NEAR(f.sys.level(full).right, 32768, 2);
    EXPECT_NEAR(f.sys.level(left).left, 16384, 2);
    EXPECT_EQ(f.sys.level(left).right, 0);
    // A quarter volume leaves the level as it was, so the level is taken from the samples before
    // the volume.
    f.sys.setVolume(full, 0.25f);
    f.sys.advance(100);
    EXPECT_NEAR(f.sys.level(full).left, 32768, 2);
    f.sys.pause(full);
    EXPECT_EQ(f.sys.level(full).left, 0);
    EXPECT_EQ(f.sys.level(full).right, 0);
}

TEST(AudioLevel, FollowsTheLast20ms)
{
    Fixture f;
    // Loud for 100 ms, then silent.
    const StreamId s = f.open("burst.wav", 44100, [](std::int64_t i, std::int16_t &l, std::int16_t &r) {
        // The first 4410 frames are 100 ms at 16384; every frame after them is silent.
        l = r = i < 4410 ? 16384 : 0;
    });
    f.sys.play(s);
    f.sys.advance(100);
    EXPECT_NEAR(f.sys.level(s).left, 16384, 1);
    // 50 ms of silence is longer than the 20 ms window, so the burst's peak has left it.
    f.sys.advance(50);
    EXPECT_EQ(f.sys.level(s).left, 0);
}

TEST(AudioCapture, ShowsFadeRampsAndTheSumOfStreams)
{
    Fixture f;
    const StreamId a = f.open("a.wav", 44100, constant(0.25));
    const StreamId b = f.open("b.wav", 44100, constant(0.5));
    ASSERT_TRUE(f.sys.capture(1, true));
    f.sys.setVolume(a, 0.0f);
    f.sys.play(a);
    f.sys.slideVolume(a, 1.0f, 100); // a fade-in of 4410 frames
    f.sys.advance(200);
    auto out = f.sys.takeCaptured(1);
    ASSERT_EQ(out.size(), 2u * 8820);
    // Frame i carries the ramp gain (i + 1) / 4410, so frame 2204 gets 2205 / 4410 = 0.5 and reads
    // 0.125, while frame 6000 is past the ramp and reads the full 0.25.
    for (int i : {0, 1102, 2204, 3307, 4409, 6000}) {
        SCOPED_TRACE(i);
        const float gain = std::min(1.0f, (i + 1) / 4410.0f);
        EXPECT_NEAR(out[2 * i], 0.25f * gain, 1e-4);
        EXPECT_NEAR(out[2 * i + 1], 0.25f * gain, 1e-4);
    }
    f.sys.play(b);
    f.sys.advance(10);
    out = f.sys.takeCaptured(1);
    // 10 ms is 441 frames, and each sample is the sum 0.25 + 0.5; out[881] is the right side of
    // the last frame.
    ASSERT_EQ(out.size(), 2u * 441);
    EXPECT_NEAR(out[0], 0.75f, 1e-4);
    EXPECT_NEAR(out[881], 0.75f, 1e-4);
}

TEST(AudioDamp, SettlesAtTargetLeavesQuietInputAndRisesAfterTheDelay)
{
    Fixture f;
    // Damping aims the level at 0.75 of full scale, leaves input below 0.02 alone, moves its gain
    // by 0.02 at a time and waits 0.5 s after a loud passage before raising it.
    const DampParams params{
        .target = 0.75f, .quiet = 0.02f, .rate = 0.02f, .gain = 1.0f, .delay = 0.5f, .channel = -1};
    auto attach = [&](StreamId s) {
        const FxId fx = f.sys.attachDamp(s);
        EXPECT_NE(fx, 0u);
        const auto defaults = f.sys.damp(fx);
        EXPECT_TRUE(defaults.has_value());
        DampParams p = params;
        p.channel = defaults ? defaults->channel : -1; // callers keep the selector they read
        EXPECT_TRUE(f.sys.setDamp(fx, p));
        EXPECT_EQ(f.sys.damp(fx)->target, 0.75f);
        return fx;
    };
    const StreamId normal = f.open("n.wav", 5 * 44100, sine(441, 0.25));
    // 0.01 is below the quiet threshold, so this stream is expected to keep its own level.
    const StreamId quiet = f.open("q.wav", 5 * 44100, sine(441, 0.01));
    // 1 s at 0.9, then 0.25.
    const StreamId burst = f.open("b.wav", 5 * 44100, [](std::int64_t i, std::int16_t &l, std::int16_t &r) {
        const double a = i < 44100 ? 0.9 : 0.25;
        l = r = static_cast<std::int16_t>(std::lround(a * 32767 * std::sin(2 * M_PI * 441 * i / 44100.0)));
    });
    for (StreamId s : {normal, quiet, burst}) {
        attach(s);
        f.sys.play(s);
    }
    f.sys.advance(1000);
    // The 0.9 burst is held at 0.75 without waiting on the rate.
    EXPECT_NEAR(f.sys.level(burst).left, 0.75 * 32768, 0.75 * 32768 * 0.02); // limited at once
    f.sys.advance(300); // inside the hold after the burst: gain stays at 0.75 / 0.9
    EXPECT_NEAR(f.sys.level(burst).left, 0.25 * 0.75 / 0.9 * 32768, 150);
    f.sys.advance(600);
    EXPECT_GT(f.sys.level(burst).left, 0.25 * 0.75 / 0.9 * 32768 + 1500); // rising now
    f.sys.advance(2100); // 0.02 every 20 ms takes 2.2 s from 0.83 up to 3
    // From gain 1, the 0.25 sine needs gain 3 to reach 0.75, which is 100 steps of 0.02 at 20 ms
    // each, or 2 s.
    EXPECT_NEAR(f.sys.level(normal).left, 0.75 * 32768, 0.75 * 32768 * 0.02);
    EXPECT_NEAR(f.sys.level(quiet).left, 0.01 * 32768, 5);
    EXPECT_NEAR(f.sys.level(burst).left, 0.75 * 32768, 0.75 * 32768 * 0.02);
}

TEST(AudioDamp, SelectorLimitsTheEffectToOneSide)
{
    Fixture f;
    const StreamId s = f.open("a.wav", 44100, square(100, 1.0, 1.0));
    const FxId fx = f.sys.attachDamp(s);
    // With rate 0 and no delay, the gain goes straight to the target, and the test expects
    // selector 1 to halve only the left side.
    DampParams p{.target = 0.5f, .quiet = 0.02f, .rate = 0.0f, .gain = 1.0f, .delay = 0.0f, .channel = 1};
    f.sys.setDamp(fx, p);
    f.sys.play(s);
    f.sys.advance(100);
    EXPECT_NEAR(f.sys.level(s).left, 16384, 2);
    EXPECT_NEAR(f.sys.level(s).right, 32768, 2);
    // Freeing the stream takes its damp effect with it, so the FxId no longer resolves and the
    // error is Handle.
    f.sys.freeStream(s);
    EXPECT_FALSE(f.sys.damp(fx).has_value());
    EXPECT_EQ(System::lastError(), Error::Handle);
}
