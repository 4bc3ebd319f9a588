#include <gtest/gtest.h>

#include <algorithm>

#include "playout/TransportMath.h"
#include "support/ChannelFakes.h"

using namespace chtest;

TEST(TransportMath, TalkOverTable)
{
    struct Case {
        const char *name;
        bool p1, p2, fading1;
        int fader1, volFinal;
        float slide1, slide2; // -1 = none
        int newVolFinal;
        bool on;
    } cases[] = {
        {"ch1 at its ducked level", true, false, false, 40, 40, 0.30f, -1, 30, true},
        {"ch1 above it", true, false, false, 40, 20, 0.20f, -1, 20, true},
        {"ch1, settings default", true, false, false, 100, -2000, 0.30f, -1, 30, true},
        {"ch2 at full", false, true, false, 100, 100, -1, 0.30f, 30, true},
        {"ch2 at 40", false, true, false, 100, 40, -1, 0.40f, 40, true},
        {"both at full", true, true, false, 100, 100, 0.30f, 0.30f, 30, true},
        {"ch1 at 40, ducking to full", true, false, false, 40, 100, 0.30f, -1, 30, true},
        {"nothing open: on for the next start", false, false, false, 100, 40, -1, -1, 40, true},
        {"a fading channel is left alone", true, false, true, 100, 40, -1, -1, 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TalkInput in;
        in.open1 = c.p1;
        in.open2 = c.p2;
        in.fading1 = c.fading1;
        in.fader1 = c.fader1;
        in.vol_final = c.volFinal;
        const TalkPlan p = talkOver(in);
        EXPECT_EQ(p.slide1.value_or(-1), c.slide1);
        EXPECT_EQ(p.slide2.value_or(-1), c.slide2);
        EXPECT_EQ(p.vol_final, c.newVolFinal);
        EXPECT_EQ(p.on, c.on);
    }
    TalkInput off;
    off.on = true;
    off.open1 = off.open2 = true;
    off.fading2 = true;
    const TalkPlan back = talkOver(off);
    EXPECT_EQ(back.slide1.value_or(-1), 1.0f); // full volume, not the old fader level
    EXPECT_FALSE(back.slide2.has_value());
    EXPECT_FALSE(back.on);
}

TEST(TransportMath, SeekArithmetic)
{
    EXPECT_EQ(backTarget(4.0), 0.0);
    EXPECT_EQ(backTarget(5.0), 0.0);
    EXPECT_NEAR(backTarget(5.1), 0.1, 1e-9);
    EXPECT_EQ(stepTarget(300.0), 305.0);
    // the bar spans the real length, however short: the middle of a 400-pixel bar on 3 s
    const std::int64_t threeSeconds = 3 * 44100 * 4;
    EXPECT_EQ(barPosition(200, 400, threeSeconds), threeSeconds / 2);
    // its very end, or beyond, is the last frame: never past the end
    EXPECT_EQ(barPosition(400, 400, threeSeconds), threeSeconds - 4);
    EXPECT_EQ(barPosition(450, 400, threeSeconds), threeSeconds - 4);
    EXPECT_EQ(barPosition(-3, 400, threeSeconds), 0);
    // more than 2 GiB of bytes: no 32-bit overflow; whole frames
    const std::int64_t big = 3'000'000'000LL;
    EXPECT_EQ(barPosition(299, 300, big), 2'990'000'000LL);
    EXPECT_EQ(barPosition(1, 3, 1000).value_or(-1) % 4, 0);
    EXPECT_FALSE(barPosition(10, 300, 0).has_value());
    EXPECT_FALSE(barPosition(10, 0, big).has_value());
    EXPECT_EQ(hoverText(61000, 185000), "[01:01 -02:04]");
    EXPECT_EQ(hoverText(185000, 185000), "[03:05 -]");
}

TEST(Transport, CueingACartAsNext)
{
    TransportRig r;
    r.cart(1, 3000);
    r.cart(2, 2000);
    r.deck.rows[1][2].durationMs = 9999; // cueing keeps the measured length, not the stored one
    r.deck.putTimeCart(1, 3);
    r.deck.put(1, 4, r.file("clip.mp4"), 1000);
    r.deck.put(1, 5, r.file("missing.wav"), 1000);
    r.t.bt_repeatClick(2, true);

    // time cart: with a time folder nothing is cued; without one the next cart is
    r.g.pasta_time = "/time/";
    r.g.cart_canal2 = 3;
    r.e->carrega_nextplay(2, 1);
    EXPECT_EQ(r.e->state(2).cart, 0);
    r.g.pasta_time.clear();
    r.deck.putTimeCart(1, 3);
    r.g.cart_canal2 = 3; // the next after 3 is the video: left free
    r.e->carrega_nextplay(2, 1);
    EXPECT_EQ(r.e->state(2).cart, 0);
    EXPECT_EQ(r.g.cart_canal2, 4);
    r.g.cart_canal2 = 7; // empty slot
    r.e->carrega_nextplay(2, 1);
    EXPECT_EQ(r.e->state(2).cart, 0);

    r.g.cart_canal2 = 5;
    EXPECT_FALSE(r.e->carrega_nextplay(2, 1));
    ASSERT_EQ(r.messages.texts().size(), 1);
    EXPECT_EQ(r.messages.texts()[0],
              "E3540[2] File not found- opening file: " + r.file("missing.wav") + " (cart 5: missing.wav)");
    EXPECT_EQ(r.e->state(2).cart, 0);
    EXPECT_EQ(r.deck.panel[5], platform::clBtnFace);

    r.g.cart_canal1 = 5; // channel 1's twin of the message
    EXPECT_FALSE(r.e->carrega_nextplay(1, 1));
    EXPECT_EQ(r.messages.texts().value(1),
              "E3491[2] File not found- opening file: " + r.file("missing.wav") + " (cart 5: missing.wav)");

    r.g.cart_canal2 = 2;
    EXPECT_TRUE(r.e->carrega_nextplay(2, 1));
    EXPECT_EQ(r.e->state(2).cart, 2);
    EXPECT_EQ(r.deck.panel[2], platform::clYellow);
    EXPECT_EQ(r.deck.button[2], platform::clYellow);
    EXPECT_TRUE(r.s2.next);
    EXPECT_TRUE(r.e->state(2).nextplay);
    EXPECT_TRUE(r.e->state(2).loop);
    EXPECT_EQ(r.g.dur2, 2000);
    EXPECT_EQ(r.s2.remain, "-00:02");
    EXPECT_FALSE(r.e->isPlaying(2));
    EXPECT_FALSE(r.e->timerOn(2));
}

TEST(Transport, StopKeepsTheCartYellowAndPlayRestartsItQuietly)
{
    TransportRig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 500;
    r.g.timefadeout = 100;
    r.cart(1, 3000);
    r.e->bt_cart1Click(1);
    r.run(1000);
    r.t.bt_stopClick(1);
    EXPECT_EQ(r.deck.panel[1], platform::clYellow);
    EXPECT_EQ(r.audio->position(r.g.stream1), 0);
    EXPECT_EQ(r.s1.remain, "-00:03");
    EXPECT_EQ(r.s1.bar, 0);
    r.run(500);
    EXPECT_EQ(r.audio->position(r.g.stream1), 0);
    r.t.bt_playClick(1);
    EXPECT_EQ(r.deck.panel[1], platform::clRed);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 1.0f, 0.001f); // no new fade-in
    r.run(3500);
    // Each play its own line with its true times: the first ends at the stop, the second
    // starts at the second Play.
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("10:00:00 [CH1] - 10:00:00 - 10:00:01 - [00:03] cart1.wav"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("10:00:00 [CH1] - 10:00:01 - 10:00:04 - [00:03] cart1.wav"))
        << lines[1].toStdString();

    // Paused, then stopped: the line ends when its sound stopped, at the pause.
    r.e->bt_cart1Click(1);
    r.run(1000);
    r.t.bt_pauseClick(1);
    r.run(2000);
    r.t.bt_stopClick(1);
    ASSERT_EQ(r.logLines().size(), 3);
    EXPECT_TRUE(r.logLines()[2].startsWith("10:00:05 [CH1] - 10:00:05 - 10:00:06 - [00:03] cart1.wav"))
        << r.logLines()[2].toStdString();
}

// A cart cued as NEXT has not aired until it plays: ejected, ended at once by a click on another
// cart (Play2=Stop1 with FADE), or still cued when the program ends, it writes no line; once it
// has played, each of these ends writes its one line.
TEST(Transport, ACuedCartThatNeverPlayedWritesNoLogLine)
{
    enum class End { Eject, ClickOnAnotherCart, ProgramEnd };
    const std::pair<End, const char *> ends[] = {{End::Eject, "eject"},
                                                 {End::ClickOnAnotherCart, "click on another cart"},
                                                 {End::ProgramEnd, "program end"}};
    for (const auto &[end, name] : ends) {
        for (const bool played : {false, true}) {
            SCOPED_TRACE(std::string(name) + (played ? ", played" : ", never played"));
            TransportRig r;
            r.g.cfg_fade = true;
            r.g.cfg_stop_and_play = true;
            r.g.timefadein = 0;
            r.g.timefadeout = 100;
            r.cart(1, 3000);
            r.cart(3, 3000);
            r.g.cart_canal1 = 1;
            ASSERT_TRUE(r.e->carrega_nextplay(1, 1));
            if (played) {
                r.t.bt_playClick(1);
                r.run(200);
                r.t.bt_pauseClick(1);
                ASSERT_TRUE(r.e->isPaused(1));
            }
            switch (end) {
            case End::Eject:
                r.t.bt_ejectClick(1);
                break;
            case End::ClickOnAnotherCart:
                r.e->bt_cart1Click(3);
                ASSERT_TRUE(r.e->isPlaying(2));
                break;
            case End::ProgramEnd:
                r.e->logOnAir();
                break;
            }
            if (end != End::ProgramEnd) {
                EXPECT_EQ(r.e->state(1).cart, 0);
            }
            r.run(100);
            EXPECT_EQ(r.logLines().size(), played ? 1 : 0) << r.logLines().join('\n').toStdString();
        }
    }
}

TEST(Transport, EjectDuringAFadeFreesAndLogsASecondFadeIsIgnored)
{
    TransportRig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 1000;
    r.cart(1, 5000);
    r.e->bt_cart1Click(1);
    r.run(200);
    r.e->fade_canal(1);
    r.run(300);
    const float during = r.audio->volume(r.g.stream1).value_or(-1);
    EXPECT_LT(during, 0.8f);
    r.e->fade_canal(1); // already fading: ignored, the slide goes on
    r.run(100);
    EXPECT_LT(r.audio->volume(r.g.stream1).value_or(-1), during);
    r.t.bt_ejectClick(1);
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_FALSE(r.e->timerOn(1));
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("[00:05] cart1.wav ")) << lines[0].toStdString();
    r.run(1500);
    EXPECT_EQ(r.logLines().size(), 1);
}

// Every play that aired gets its whole line: title, duration and folder, whatever the page on
// screen or the slot holds by the time it ends.
TEST(Transport, EveryPlayThatAiredIsLoggedWholeWhateverThePageShowsOrHolds)
{
    struct Case {
        const char *what;
        std::function<void(TransportRig &)> meanwhile;
        bool eject; // ejected (else it plays to its end)
    };
    const Case cases[] = {
        {"eject, its page on screen", [](TransportRig &) {}, true},
        {"eject, another page on screen", [](TransportRig &r) { r.deck.page = 2; }, true},
        {"eject, its slot emptied", [](TransportRig &r) { r.deck.rows[1][2] = CartRow{}; }, true},
        {"end, its slot emptied", [](TransportRig &r) { r.deck.rows[1][2] = CartRow{}; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TransportRig r;
        r.cart(2, 2000);
        r.e->bt_cart1Click(2);
        r.run(1000);
        c.meanwhile(r);
        if (c.eject)
            r.t.bt_ejectClick(1);
        else
            r.run(1500);
        EXPECT_EQ(r.e->state(1).cart, 0);
        const QStringList lines = r.logLines();
        ASSERT_EQ(lines.size(), 1);
        const QString end = c.eject ? "10:00:01" : "10:00:02";
        EXPECT_EQ(
            lines[0],
            QString("10:00:00 [CH1] - 10:00:00 - " + end + " - [00:02] cart2.wav").leftJustified(110, ' ') +
                " (" + r.dir.slashed() + ")");
    }
}

// New pressed while AUTO plays: the cued cart keeps its slot, plays at the mix and is logged whole.
TEST(Transport, ACartCuedWhenItsSlotIsEmptiedStillPlaysAtTheMixAndIsLoggedWhole)
{
    TransportRig r;
    r.g.cfg_mix = true;
    r.g.time_mix = 1000;
    r.cart(1, 3000);
    r.cart(2, 2000);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(1100);
    ASSERT_EQ(r.e->state(2).cart, 2);
    r.deck.rows[1][2] = CartRow{};
    r.run(1000);
    EXPECT_TRUE(r.e->isPlaying(2));
    r.run(2500);
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QString("10:00:01 [CH2] P  - 10:00:04 - [00:02] cart2.wav").leftJustified(110, ' ') +
                            " (" + r.dir.slashed() + ")");
}

TEST(Transport, MixAndAutoStartChannel2AtTheMixTime)
{
    TransportRig r;
    r.g.cfg_mix = true;
    r.g.time_mix = 1000;
    r.cart(1, 3000);
    r.cart(2, 3000);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(1100); // pre-loaded once the mix time has passed
    EXPECT_EQ(r.e->state(2).cart, 2);
    EXPECT_FALSE(r.e->isPlaying(2));
    r.run(800);
    EXPECT_FALSE(r.e->isPlaying(2));
    r.run(200); // 1000 ms left on channel 1
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_EQ(r.deck.panel[2], platform::clRed);
}

TEST(Transport, PauseResumeBackAndForward)
{
    TransportRig r;
    r.cart(1, 20000);
    r.e->bt_cart1Click(1);
    r.run(6000);
    r.t.bt_pauseClick(1);
    EXPECT_TRUE(r.e->isPaused(1));
    EXPECT_EQ(r.deck.panel[1], platform::clYellow);
    r.t.bt_backClick(1);
    EXPECT_NEAR(r.audio->toSeconds(r.g.stream1, r.audio->position(r.g.stream1)), 1.0, 0.06);
    r.t.bt_stepClick(1);
    EXPECT_NEAR(r.audio->toSeconds(r.g.stream1, r.audio->position(r.g.stream1)), 6.0, 0.06);
    EXPECT_TRUE(r.e->isPaused(1));
    r.t.trackVolumeChange(1, 10); // a fader left low: resuming brings it to full
    r.t.bt_pauseClick(1);
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_EQ(r.deck.panel[1], platform::clRed);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 1.0f, 0.001f);
    // a click on the bar; one at the very end ends the cart
    r.t.pbPositionMouseDown(1, 50, 100);
    EXPECT_NEAR(r.audio->toSeconds(r.g.stream1, r.audio->position(r.g.stream1)), 10.0, 0.06);
    EXPECT_EQ(r.s1.bar, 50);
    EXPECT_EQ(r.t.pbPositionHover(1, 25, 100), "[00:05 -00:15]");
    r.t.pbPositionMouseDown(1, 100, 100);
    r.run(100);
    EXPECT_EQ(r.e->state(1).cart, 0);
}

// The transport's seeks are left to the stream's worker (here it moves at the end of the next
// advance). From the click on the stream reads the new place, and the strip shows it from the
// monitor's tick on, never the old one again; the cart is not taken for stalled; nothing of the
// old place is heard, then every frame plays from the new place: the bar, back and forward on a
// playing cart, Stop then Play, the bar on a paused cart then resume.
TEST(Transport, SeeksShowTheNewPlaceAtOnceAndPlayEveryFrameFromIt)
{
    struct Case {
        const char *name;
        int playMs;
        std::function<void(TransportRig &)> click;
        int toMs;
    };
    const Case cases[] = {
        {"position bar", 3000, [](TransportRig &r) { r.t.pbPositionMouseDown(1, 3, 4); }, 15000},
        {"back", 8000, [](TransportRig &r) { r.t.bt_backClick(1); }, 3000},
        {"forward", 3000, [](TransportRig &r) { r.t.bt_stepClick(1); }, 8000},
        {"stop, then play", 3000,
         [](TransportRig &r) {
             r.t.bt_stopClick(1);
             r.t.bt_playClick(1);
         },
         0},
        {"bar while paused, then resume", 3000,
         [](TransportRig &r) {
             r.t.bt_pauseClick(1);
             r.t.pbPositionMouseDown(1, 1, 4);
             r.t.bt_pauseClick(1);
         },
         5000},
    };
    // 20 s whose frame i holds i mod 20000 + 1 on the left: never silent, every frame its own.
    QByteArray pcm;
    for (int i = 0; i < 20 * 44100; ++i) {
        zvtest::appendSample(pcm, static_cast<std::int16_t>(i % 20000 + 1));
        zvtest::appendSample(pcm, 0);
    }
    const QByteArray wav = zvtest::pcmWav(pcm, 2, 44100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransportRig r{true};
        zvtest::writeFile(r.file("count.wav"), wav);
        r.deck.put(1, 1, r.file("count.wav"), 20000);
        r.e->bt_cart1Click(1);
        r.run(c.playMs);
        r.audio->takeCaptured(1);
        const std::int64_t to = std::int64_t{c.toMs} * 441 / 10;

        c.click(r);
        const auto showsTheNewPlace = [&] {
            EXPECT_EQ(r.audio->position(r.g.stream1), to * 4);
            EXPECT_EQ(r.s1.elapsed, pages::DurtoStr(c.toMs));
            EXPECT_EQ(r.s1.remain, "-" + pages::DurtoStr(20000 - c.toMs));
            EXPECT_EQ(r.e->state(1).cart, 1);
            EXPECT_TRUE(r.e->isPlaying(1));
        };
        EXPECT_EQ(r.audio->position(r.g.stream1), to * 4); // back and forward leave the labels to the monitor
        r.e->tick(1);
        showsTheNewPlace();
        r.run(50); // the worker moves at its end
        showsTheNewPlace();
        const std::vector<float> held = r.audio->takeCaptured(1);
        EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](float v) { return v == 0.0f; }));

        r.run(500);
        EXPECT_EQ(r.audio->position(r.g.stream1), (to + 22050) * 4);
        const std::vector<float> out = r.audio->takeCaptured(1);
        ASSERT_EQ(out.size(), 2u * 22050);
        int wrong = 0; // frames that are not the file's frame at their place
        for (int i = 0; i < 22050; ++i)
            wrong += std::lround(out[2 * i] * 32768.0f) != (to + i) % 20000 + 1 ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Transport, TalkOverDucksAndRestores)
{
    TransportRig r;
    r.g.fademic = 200;
    r.cart(1, 5000);
    r.e->bt_cart1Click(1);
    r.t.vol_final = -2000;
    r.t.bt_micClick();
    EXPECT_TRUE(r.sw.talk);
    r.run(100); // over the mic fade time, not at once
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.65f, 0.03f);
    r.run(200);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.30f, 0.001f);
    EXPECT_EQ(r.s1.fader_, 30); // the fader follows
    r.t.trackVolumeMouseUp(1, 25);
    EXPECT_EQ(r.t.vol_final, 25);
    r.t.bt_micClick();
    EXPECT_FALSE(r.sw.talk);
    r.run(100);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.625f, 0.03f);
    r.run(200);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 1.0f, 0.001f);
}

// TALK holds for every start: a cart that starts while it is on comes in (or fades in) at the
// ducked level, on the captured output too, and TALK off brings it up over the mic fade time.
TEST(Transport, EveryStartUnderTalkComesInDuckedAndTalkOffBringsItUp)
{
    enum class Start { Click, Next, Mix };
    for (const bool fade : {false, true}) {
        for (const Start start : {Start::Click, Start::Next, Start::Mix}) {
            const char *names[] = {"click", "NEXT", "AUTO's mix"};
            SCOPED_TRACE(std::string(names[int(start)]) + (fade ? " with FADE" : ""));
            TransportRig r;
            r.g.fademic = 400;
            r.g.cfg_fade = fade;
            r.g.timefadein = 200;
            r.g.timefadeout = 200;
            r.t.vol_final = 30;
            r.cart(1, start == Start::Mix ? 3000 : 10000);
            r.cart(2, 10000);
            int k = 2; // the channel that starts under TALK
            if (start == Start::Click) {
                r.t.bt_micClick(); // nothing plays yet: TALK is on for what starts next
                ASSERT_TRUE(r.sw.talk);
                r.audio->takeCaptured(1);
                r.e->bt_cart1Click(1);
                k = 1;
            } else {
                r.g.cfg_mix = start == Start::Mix;
                r.g.time_mix = start == Start::Mix ? 1000 : 500;
                r.e->setAuto(true);
                r.e->bt_cart1Click(1);
                r.run(r.g.time_mix + 100);
                ASSERT_EQ(r.e->state(2).cart, 2); // cued
                r.t.bt_micClick();
                ASSERT_TRUE(r.sw.talk);
                r.audio->takeCaptured(2);
                if (start == Start::Next)
                    r.t.bt_nextClick(1);
            }
            for (int t = 0; t < 3000 && !r.e->isPlaying(k); t += 50)
                r.run(50);
            ASSERT_TRUE(r.e->isPlaying(k));
            r.run(300);
            const HSTREAM s = r.e->state(k).stream;
            EXPECT_NEAR(r.audio->volume(s).value_or(-1), 0.30f, 0.001f);
            const std::vector<float> heard = r.audio->takeCaptured(k);
            EXPECT_NEAR(peak(heard), 0.5f * 0.30f, 0.01f); // never above the ducked level

            r.t.bt_micClick();
            EXPECT_FALSE(r.sw.talk);
            r.run(200);
            const float half = r.audio->volume(s).value_or(-1);
            EXPECT_GT(half, 0.5f);
            EXPECT_LT(half, 0.8f);
            r.run(250);
            for (int c = 1; c <= 2; ++c) {
                if (!r.e->isPlaying(c) || r.e->state(c).statusfade)
                    continue;
                EXPECT_NEAR(r.audio->volume(r.e->state(c).stream).value_or(-1), 1.0f, 0.001f) << c;
            }
        }
    }
}

TEST(Transport, SwitchesAndTheVideoGuard)
{
    TransportRig r;
    r.t.CHK_MIXClick(true);
    EXPECT_TRUE(r.g.cfg_mix);
    EXPECT_FALSE(r.sw.stopAndPlay);
    EXPECT_FALSE(r.sw.stopAndPlayEnabled);
    EXPECT_FALSE(r.s1.next);
    r.t.CHK_MIXClick(false);
    EXPECT_FALSE(r.g.cfg_mix);
    EXPECT_TRUE(r.sw.stopAndPlayEnabled);
    EXPECT_FALSE(r.sw.stopAndPlay); // enabled again, still unchecked
    EXPECT_TRUE(r.s1.next && r.s2.next);
    r.t.chk_fadeClick(true);
    EXPECT_TRUE(r.g.cfg_fade);
    r.t.ck_stop_and_playClick(true);
    EXPECT_TRUE(r.g.cfg_stop_and_play);

    // a video on channel 2 holds nothing of channel 1's transport
    r.cart(1, 5000);
    r.e->bt_cart1Click(1);
    r.g.estado_video = VideoState::Playing2;
    r.t.bt_pauseClick(1);
    EXPECT_TRUE(r.e->isPaused(1));
    r.t.bt_pauseClick(1);
    EXPECT_TRUE(r.e->isPlaying(1));
    r.t.trackVolumeChange(1, 40);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.40f, 0.001f);
    r.t.bt_micClick();
    EXPECT_TRUE(r.sw.talk);
}
