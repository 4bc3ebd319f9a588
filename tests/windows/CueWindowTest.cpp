// The cue window on the real engine in manual-clock mode: the cue device is device 3, the
// programme channels play on 1 and 2.
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "components/TGlowButton.h"
#include "support/ChannelFakes.h"
#include "windows/Tfm_cue.h"

using namespace chtest;
using windows::Tfm_cue;

namespace
{

// Tests the cue (pre-listen) window against the real engine, with time driven by the test. CueRig
// sets up the rig, opens and captures device 3, and builds Tfm_cue with its real timer switched
// off. After that, run() is the only source of progress: it renders audio, delivers queued engine
// notices, then ticks the cue timer while it is on. The small readers (stream, activity, pos,
// remain, bar) let each test check the engine and the widgets after every step. Each test builds
// its own CueRig, so no state is carried between tests.
struct CueRig {
    Rig r;
    windows::EngineCueHost host{*r.e, *r.audio};
    std::unique_ptr<Tfm_cue> fm;

    CueRig()
    {
        // Capture on device 3 is what lets the tests read back, through takeCaptured(3), exactly
        // what the cue played.
        r.audio->init(3);
        r.audio->capture(3, true);
        fm = std::make_unique<Tfm_cue>(r.g, r.g, host, r.messages);
        // With the real timer off, ticks come only from run() or from a direct Timer_cueTimer
        // call, so every result depends on simulated time alone.
        fm->player().setRealTimer(false);
    }
    QString sine(const QString &name, int ms)
    {
        writeSine(r.file(name), ms);
        return r.file(name);
    }
    // The engine renders, queued notices arrive, and Timer_cue ticks while it is on.
    void run(int ms)
    {
        // Time moves in 50 ms steps and a length that is not a multiple of 50 rounds up: run(30)
        // renders one 50 ms step, run(1300) renders 26.
        for (int t = 0; t < ms; t += 50) {
            r.audio->advance(50);
            // Queued notices, such as an end notice, are delivered before the tick so that the
            // tick sees their effect in the same step.
            QCoreApplication::sendPostedEvents();
            if (fm->player().timerOn())
                fm->player().Timer_cueTimer();
        }
    }
    HSTREAM stream() const { return r.g.stream_cue; }
    audio::Activity activity() const { return r.audio->activity(stream()); }
    double pos() const { return r.audio->toSeconds(stream(), r.audio->position(stream())); }
    void seekPaused(double seconds)
    {
        // The pause button toggles, so it is clicked only when the stream is not already paused;
        // otherwise a stream left paused by an earlier case would start playing.
        if (activity() != audio::Activity::Paused)
            fm->bt_pause3->click();
        ASSERT_EQ(activity(), audio::Activity::Paused);
        // Seconds are turned into a byte offset for the engine, and pos() turns them back, so
        // cases can be written in seconds.
        ASSERT_TRUE(r.audio->setPosition(stream(), r.audio->toBytes(stream(), seconds)));
    }
    QString remain() const { return fm->lblPosition3->text(); }
    int bar() const { return fm->pbPosition3->value(); }
};

} // namespace

TEST(CueWindow, PlaysOnTheCueDeviceAndTicksRemainingTimeBarLevelsAndFader)
{
    CueRig c;
    const QString path = c.sine("tone.wav", 3000);
    c.fm->cue(path);
    EXPECT_TRUE(c.fm->isVisible());
    EXPECT_TRUE(c.fm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(c.fm->windowTitle(), "Zorvant2 - cue");
    EXPECT_EQ(c.r.g.arquivo_cue, path);
    EXPECT_EQ(c.fm->lblfile3->text(), "tone.wav");
    ASSERT_NE(c.stream(), 0u);
    EXPECT_EQ(c.r.g.dur_cue, 3000);
    EXPECT_EQ(c.activity(), audio::Activity::Playing);
    EXPECT_TRUE(c.fm->bt_play3->isChecked());
    EXPECT_TRUE(c.fm->player().timerOn());

    // One second into a three-second file: 2 s remain, and the bar is 1000/3000 of 100, about 33.
    c.run(1000);
    EXPECT_EQ(c.remain(), "00:02");
    EXPECT_NEAR(c.bar(), 33, 1);
    EXPECT_GT(c.fm->VrIndicator31->value(), 40); // a sine at half scale
    EXPECT_GT(c.fm->VrIndicator32->value(), 40);
    EXPECT_EQ(c.fm->trackVolume_cue->value(), 100);
    // The peak on device 3 matches the half-scale sine, while device 1, a programme device, stays
    // silent.
    EXPECT_NEAR(peak(c.r.audio->takeCaptured(3)), 0.5f, 0.02f);
    EXPECT_LT(peak(c.r.audio->takeCaptured(1)), 0.001f); // nothing on the programme device
    EXPECT_TRUE(c.r.logLines().isEmpty());               // pre-listening is never logged
    EXPECT_TRUE(c.r.messages.texts().isEmpty());
}

TEST(CueWindow, EndWithoutRepeatRewindsAndWaitsPausedThenPausePlaysAgainAndStopShowsTheLength)
{
    CueRig c;
    c.fm->cue(c.sine("short.wav", 1000));
    // 1300 ms runs past the 1000 ms end. Without repeat, the stream is rewound to 0 and paused,
    // and the label and bar show the end.
    c.run(1300);
    EXPECT_EQ(c.remain(), "00:00");
    EXPECT_EQ(c.bar(), 0);
    EXPECT_EQ(c.activity(), audio::Activity::Paused);
    EXPECT_EQ(c.pos(), 0.0);
    EXPECT_TRUE(c.fm->bt_play3->isChecked()); // keeps its pressed look
    c.run(500);                               // waiting: the tick changes nothing
    EXPECT_EQ(c.remain(), "00:00");
    EXPECT_EQ(c.activity(), audio::Activity::Paused);

    // On a stream waiting at the start, pause resumes play from 0.
    c.fm->bt_pause3->click(); // plays again from the start
    EXPECT_EQ(c.activity(), audio::Activity::Playing);
    EXPECT_TRUE(c.fm->bt_play3->isChecked());
    c.run(500);
    // 500 of 1000 ms gives a bar of 50.
    EXPECT_EQ(c.bar(), 50);
    // Draining the capture here makes the later peak measure only the second pass.
    c.r.audio->takeCaptured(3);
    c.run(800); // the second end is handled as the first
    EXPECT_EQ(c.remain(), "00:00");
    EXPECT_EQ(c.activity(), audio::Activity::Paused);
    EXPECT_EQ(c.pos(), 0.0);
    EXPECT_GT(peak(c.r.audio->takeCaptured(3)), 0.45f);

    // Stop at position 0 shows the whole one-second length, 00:01, instead of 00:00.
    c.fm->bt_stop3->click(); // stop at the start shows the whole length
    EXPECT_EQ(c.remain(), "00:01");
    EXPECT_EQ(c.activity(), audio::Activity::Paused);
    c.fm->bt_play3->click();
    EXPECT_EQ(c.activity(), audio::Activity::Playing);
}

TEST(CueWindow, StopRewindsShowsTheWholeLengthAndClearsMetersAndBar)
{
    CueRig c;
    c.fm->cue(c.sine("tone.wav", 3000));
    c.run(1000);
    ASSERT_GT(c.fm->VrIndicator31->value(), 0);
    c.fm->bt_stop3->click();
    // After stop the label shows the full 3 s and both meters read 0; the ticks in run(300) keep
    // it that way.
    EXPECT_EQ(c.remain(), "00:03");
    EXPECT_EQ(c.bar(), 0);
    EXPECT_EQ(c.fm->VrIndicator31->value(), 0);
    EXPECT_EQ(c.fm->VrIndicator32->value(), 0);
    EXPECT_EQ(c.activity(), audio::Activity::Paused);
    EXPECT_EQ(c.pos(), 0.0);
    c.run(300);
    EXPECT_EQ(c.remain(), "00:03");
    c.fm->bt_play3->click();
    // After play from the rewound start, 1500 of 3000 ms gives a bar of 50.
    c.run(1500);
    EXPECT_EQ(c.bar(), 50);
}

TEST(CueWindow, RepeatRestartsAtTheEndUntilSwitchedOff)
{
    CueRig c;
    c.fm->cue(c.sine("short.wav", 1000));
    c.fm->bt_repeat3->click();
    EXPECT_TRUE(c.fm->player().loop_cue);
    // With repeat on, 2600 ms over a 1000 ms file passes two ends; the stream keeps playing, about
    // 0.6 s into its third pass.
    c.run(2600); // two ends passed
    EXPECT_EQ(c.activity(), audio::Activity::Playing);
    EXPECT_NEAR(c.pos(), 0.55, 0.1);
    const std::vector<float> out = c.r.audio->takeCaptured(3);
    // The peak is taken only from the tail of the capture, where the third pass plays.
    EXPECT_GT(peak(out, out.size() - 2 * 8820), 0.45f); // the third pass is heard
    c.fm->bt_repeat3->click();
    EXPECT_FALSE(c.fm->player().loop_cue);
    // With repeat off, 700 ms from about 0.6 s crosses the end once more; this time the stream
    // rewinds and pauses.
    c.run(700);
    EXPECT_EQ(c.activity(), audio::Activity::Paused);
    EXPECT_EQ(c.remain(), "00:00");
}

TEST(CueWindow, OneEndNoticePerStreamHoweverOftenPlayIsPressed)
{
    CueRig c;
    c.fm->cue(c.sine("short.wav", 1000));
    // Repeated pause, resume and play presses must not add end notices; the removal below checks
    // that only one was ever set.
    for (int i = 0; i < 3; ++i) {
        c.fm->bt_pause3->click(); // pause
        c.fm->bt_pause3->click(); // play on
        c.fm->bt_play3->click();
    }
    const audio::SyncId sync = c.fm->player().sync_cue();
    ASSERT_NE(sync, 0u);
    // Without its one notice the end goes unhandled: no other notice was set.
    ASSERT_TRUE(c.r.audio->removeSync(c.stream(), sync));
    c.run(1300);
    // With its only notice removed, the stream simply runs out: it stops at 1.0 s instead of being
    // rewound and paused.
    EXPECT_EQ(c.activity(), audio::Activity::Stopped); // ended where it was, not rewound
    EXPECT_NEAR(c.pos(), 1.0, 1e-3);
}

TEST(CueWindow, AQueuedEndOfAStreamThatIsNoLongerTheCuesDoesNothing)
{
    // Closed: the end was on its way when the window closed.
    {
        CueRig c;
        c.fm->cue(c.sine("a.wav", 2000));
        c.run(500);
        const QString shown = c.remain();
        const HSTREAM old = c.stream();
        // Advancing the engine without delivering posted events leaves the end notice queued.
        c.r.audio->advance(1600); // the end notice is queued, not yet delivered
        // Close frees the cue stream and clears stream_cue before the stale notice arrives.
        c.fm->close();
        EXPECT_EQ(c.stream(), 0u);
        EXPECT_FALSE(c.r.audio->exists(old));
        // The stale notice must leave the label as it was and the timer off.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(c.remain(), shown);
        EXPECT_FALSE(c.fm->player().timerOn());
    }
    // Replaced: another file was picked meanwhile.
    {
        CueRig c;
        c.fm->cue(c.sine("a.wav", 2000));
        c.run(500);
        c.r.audio->advance(1600);
        // b.wav replaces a.wav while a.wav's end notice is still queued.
        c.fm->cue(c.sine("b.wav", 3000));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(c.activity(), audio::Activity::Playing);
        // 1500 of 3000 ms of b.wav gives a bar of 50, so the stale end did not pause or rewind b.
        c.run(1500);
        EXPECT_EQ(c.activity(), audio::Activity::Playing);
        EXPECT_EQ(c.bar(), 50);
    }
    // The end of a stream that is not the cue's (a main channel's cart).
    {
        CueRig c;
        c.r.cart(1, 1000);
        c.r.e->bt_cart1Click(1);
        c.fm->cue(c.sine("a.wav", 2000));
        c.run(300);
        // cueEnded is called with channel 1's stream, which is not stream_cue, so the cue keeps
        // playing.
        c.fm->player().cueEnded(c.r.g.stream1);
        EXPECT_EQ(c.activity(), audio::Activity::Playing);
        EXPECT_GT(c.pos(), 0.25);
    }
}

TEST(CueWindow, AFileThatCannotBeOpenedIsReportedAndStopsTheTimer)
{
    CueRig c;
    zvtest::writeFile(c.r.file("notes.wav"), QByteArray("not a sound file at all"));
    // The three failures are a missing path, a file whose bytes are not audio, and a directory,
    // each with the reason text expected in the message.
    const std::pair<QString, QString> cases[] = {{c.r.file("missing.wav"), "File not found"},
                                                 {c.r.file("notes.wav"), "Unreadable format"},
                                                 {c.r.dir.path(), "Not a regular file"}};
    for (const auto &[bad, why] : cases) {
        // A good file is loaded first so the timer is on; the bad open must then switch it off.
        c.fm->cue(c.sine("good.wav", 3000));
        c.run(200);
        ASSERT_TRUE(c.fm->player().timerOn());
        c.r.messages.shown.clear();
        c.fm->cue(bad);
        // Exactly one message, in the form "Error opening file: <path>: <reason>".
        EXPECT_EQ(c.r.messages.texts(), QStringList{"Error opening file: " + bad + ": " + why});
        EXPECT_TRUE(c.fm->isVisible()); // stays open
        EXPECT_FALSE(c.fm->player().timerOn());
        EXPECT_EQ(c.stream(), 0u);
        // Without a stream the buttons have nothing to act on.
        for (TGlowButton *b :
             {c.fm->bt_play3, c.fm->bt_pause3, c.fm->bt_stop3, c.fm->bt_back3, c.fm->bt_step3})
            b->click();
        c.fm->player().pbPosition3MouseDown(10, 100);
        EXPECT_FALSE(c.fm->player().timerOn());
        EXPECT_EQ(c.r.messages.texts().size(), 1);
    }
}

TEST(CueWindow, ShowingAgainKeepsRepeatAndSetsTheFaderBackToFull)
{
    CueRig c;
    c.fm->cue(c.sine("a.wav", 3000));
    c.fm->bt_repeat3->click();
    // A fader value of 40 sets the stream volume to 0.4.
    c.fm->trackVolume_cue->setValue(40); // the operator's fader
    EXPECT_FLOAT_EQ(c.r.audio->volume(c.stream()).value_or(-1), 0.4f);
    const HSTREAM first = c.stream();
    // Loading another file frees the previous stream and keeps repeat on, but the fader and volume
    // go back to full.
    c.fm->cue(c.sine("b.wav", 2000));
    EXPECT_FALSE(c.r.audio->exists(first));
    EXPECT_TRUE(c.fm->bt_repeat3->isChecked());
    EXPECT_TRUE(c.fm->player().loop_cue);
    EXPECT_EQ(c.fm->trackVolume_cue->value(), 100);
    EXPECT_FLOAT_EQ(c.r.audio->volume(c.stream()).value_or(-1), 1.0f);
    EXPECT_EQ(c.fm->lblfile3->text(), "b.wav");
}

TEST(CueWindow, TheFaderShowsTheVolumeRoundedAndNeverWritesItBack)
{
    CueRig c;
    c.fm->cue(c.sine("a.wav", 3000));
    // The volume is changed behind the window's back, in the engine.
    c.r.audio->setVolume(c.stream(), 0.566f);
    c.run(300);
    // The tick shows 0.566 rounded to 57, and the engine volume stays 0.566, so the tick only
    // reads the volume.
    EXPECT_EQ(c.fm->trackVolume_cue->value(), 57);
    EXPECT_FLOAT_EQ(c.r.audio->volume(c.stream()).value_or(-1), 0.566f);
    // Moving the fader does write: 30 becomes 0.3.
    c.fm->trackVolume_cue->setValue(30);
    c.run(300);
    EXPECT_EQ(c.fm->trackVolume_cue->value(), 30);
    EXPECT_FLOAT_EQ(c.r.audio->volume(c.stream()).value_or(-1), 0.3f);
}

TEST(CueWindow, AFileShorterThanAMillisecondShowsZeroOnTheBar)
{
    CueRig c;
    c.fm->cue(c.sine("a.wav", 3000));
    c.run(1500);
    ASSERT_EQ(c.bar(), 50);
    QByteArray data;
    // 20 stereo frames at 44100 Hz last under one millisecond, so dur_cue comes out as 0.
    for (int i = 0; i < 20; ++i) {
        zvtest::appendSample(data, 1000);
        zvtest::appendSample(data, 1000);
    }
    zvtest::writeFile(c.r.file("blip.wav"), zvtest::pcmWav(data, 2, 44100));
    c.fm->cue(c.r.file("blip.wav"));
    ASSERT_NE(c.stream(), 0u);
    ASSERT_EQ(c.r.g.dur_cue, 0);
    // A single tick with a zero duration must put the bar at 0.
    c.fm->player().Timer_cueTimer();
    EXPECT_EQ(c.bar(), 0);
}

TEST(CueWindow, BackAndForwardFiveSecondsLeaveAPausedStreamPaused)
{
    const struct {
        int lengthMs;
        double at, back, forward; // forward == at: past the end, refused
    } cases[] = {
        {60000, 0.0, 0.0, 5.0},  {60000, 4.99, 0.0, 9.99},  {60000, 5.0, 0.0, 10.0},
        {60000, 5.5, 0.5, 10.5}, {60000, 58.0, 53.0, 58.0}, {60000, 54.0, 49.0, 59.0},
        {3000, 0.0, 0.0, 0.0},   {3000, 2.5, 0.0, 2.5},
    };
    CueRig c;
    const QString longFile = c.sine("long.wav", 60000);
    const QString shortFile = c.sine("short.wav", 3000);
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.lengthMs << " ms at " << k.at);
        c.fm->cue(k.lengthMs == 60000 ? longFile : shortFile);
        // Each button starts from the same paused position; the seek repeats before forward
        // because back moved it.
        c.seekPaused(k.at);
        c.fm->bt_back3->click();
        EXPECT_NEAR(c.pos(), k.back, 1e-4);
        EXPECT_EQ(c.activity(), audio::Activity::Paused);
        EXPECT_TRUE(c.fm->bt_play3->isChecked());
        EXPECT_TRUE(c.fm->player().timerOn());
        c.seekPaused(k.at);
        c.fm->bt_step3->click();
        EXPECT_NEAR(c.pos(), k.forward, 1e-4);
        EXPECT_EQ(c.activity(), audio::Activity::Paused);
    }
}

TEST(CueWindow, ClickOnTheBarSeeksByItsStepOfAtLeastTwentyMilliseconds)
{
    const struct {
        int lengthMs;
        int x;
        double expected; // 1.0: past the end, refused
    } cases[] = {
        // 60 s over 300 pixels: 0.2 s a pixel.
        {60000, 0, 0.0},
        {60000, 150, 30.0},
        {60000, 299, 59.8},
        // 3 s over 300 pixels would be 10 ms a pixel: raised to 20 ms.
        {3000, 100, 2.0},
        {3000, 149, 2.98},
        {3000, 151, 1.0},
    };
    CueRig c;
    const QString longFile = c.sine("long.wav", 60000);
    const QString shortFile = c.sine("short.wav", 3000);
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.lengthMs << " ms, x " << k.x);
        c.fm->cue(k.lengthMs == 60000 ? longFile : shortFile);
        c.seekPaused(1.0);
        c.fm->player().pbPosition3MouseDown(k.x, 300);
        EXPECT_NEAR(c.pos(), k.expected, 1e-4);
        EXPECT_EQ(c.activity(), audio::Activity::Paused);
    }

    // Any mouse button on the bar itself.
    c.fm->cue(longFile);
    c.seekPaused(1.0);
    const int w = c.fm->pbPosition3->width();
    ASSERT_GT(w, 10);
    // A real right-button press in the middle of the bar; the tolerance is one pixel's step, 60 s
    // / width.
    QTest::mousePress(c.fm->pbPosition3, Qt::RightButton, {}, QPoint(w / 2, 2));
    EXPECT_NEAR(c.pos(), 30.0, 60.0 / w + 1e-3);
}

TEST(CueWindow, ClosingFreesOnlyItsOwnStreamOnADeviceSharedWithAChannel)
{
    CueRig c;
    // The cue shares channel 1's device here.
    c.r.g.dev_cue = c.r.g.dev_canal1;
    c.r.cart(1, 3000);
    c.r.e->bt_cart1Click(1);
    c.fm->cue(c.sine("a.wav", 3000));
    const HSTREAM cue = c.stream();
    c.run(200);
    // Closing frees only the cue stream; the cart on channel 1 keeps playing on the shared device.
    c.fm->close();
    EXPECT_FALSE(c.r.audio->exists(cue));
    EXPECT_EQ(c.stream(), 0u);
    EXPECT_EQ(c.r.audio->activity(c.r.g.stream1), audio::Activity::Playing);
    c.fm->cue(c.sine("b.wav", 3000));
    // Destroying the window with a cue loaded must leave the shared device open and the channel
    // playing.
    c.fm.reset(); // program end
    EXPECT_TRUE(c.r.audio->isInitialized(c.r.g.dev_canal1));
    EXPECT_EQ(c.r.audio->activity(c.r.g.stream1), audio::Activity::Playing);
}
