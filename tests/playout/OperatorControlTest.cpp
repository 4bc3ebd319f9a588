// What the operator sees and hears when taking a hand in the sequence: one test for each fault
// of pause, stop, clicks, seeks, repeat and ejects during AUTO, MIX and fades.
#include <gtest/gtest.h>

#include "support/AnnouncementRig.h"
#include "support/ChannelFakes.h"
#include "support/ToneAnalysis.h"

using namespace chtest;
using zvtest::envelope;

namespace
{
std::int64_t posMs(const Rig &r, int k)
{
    const audio::StreamId s = r.e->state(k).stream;
    return s == 0 ? -1 : r.audio->position(s) * 1000 / (44100 * 4);
}
} // namespace

TEST(OperatorControl, AFileThatGrewPlaysToItsEndAndThePageLearnsItsLength)
{
    TransportRig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 500;
    r.cart(1, 3000);
    r.deck.rows[1][1].durationMs = 1000; // stored when the file was 1 s long
    r.deck.rows[1][1].durationText = "00:01";
    r.e->bt_cart1Click(1);
    EXPECT_EQ(r.s1.remain, "-00:03");
    EXPECT_EQ(r.deck.rows[1][1].durationMs, 3000);
    EXPECT_EQ(r.deck.rows[1][1].durationText, "00:03");
    r.run(2000); // past the old length: neither faded nor ended
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 1.0f, 0.001f);
    r.run(1100);
    EXPECT_EQ(r.e->state(1).cart, 0);
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("[00:03] cart1.wav")) << lines[0].toStdString();
}

// Paused under AUTO, the cart just mixed in holds the sequence: the cart before it ends, nothing
// starts, until Play resumes it.
TEST(OperatorControl, TheCartJustMixedInPausedHoldsTheSequenceUntilPlay)
{
    TransportRig r;
    r.g.cfg_mix = true;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 1000;
    r.g.time_mix = 2000;
    r.cart(1, 6000);
    r.cart(2, 6000);
    r.cart(3, 6000);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(4050);
    ASSERT_TRUE(r.e->isPlaying(2)); // mixed in at 4 s
    r.t.bt_pauseClick(2);
    EXPECT_EQ(r.s2.pressed, ChannelStrip::Button::Pause);
    const qsizetype promised = r.deck.calls.filter("finish").size();
    r.audio->takeCaptured(2);
    const std::int64_t held = posMs(r, 2);
    r.run(2000); // cart 1 ends meanwhile
    r.audio->takeCaptured(1);
    r.run(2000);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_TRUE(r.e->isPaused(2));
    EXPECT_EQ(posMs(r, 2), held);
    EXPECT_EQ(r.deck.panel[2], platform::clYellow);
    EXPECT_EQ(peak(r.audio->takeCaptured(2)), 0.0f); // silent on channel 2's output
    EXPECT_EQ(peak(r.audio->takeCaptured(1)), 0.0f); // and nothing came after cart 1
    EXPECT_EQ(r.logLines().size(), 1);
    EXPECT_EQ(r.deck.calls.filter("finish").size(), promised); // the finish times stand still
    r.t.bt_playClick(2);
    r.run(500);
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_GT(peak(r.audio->takeCaptured(2)), 0.3f);
    r.run(4500); // its mix point, counted from the resume: cart 3 comes in
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_EQ(r.e->state(1).cart, 3);
}

TEST(OperatorControl, PauseDuringAFadeOutHoldsTheCartAndStopUnderAutoPassesOverIt)
{
    TransportRig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 2000;
    r.g.time_mix = 1000;
    r.cart(1, 5000);
    r.cart(2, 3000);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(3750); // the fade-out, over the last third, began at 3.35 s; cart 2 waits cued on channel 2
    ASSERT_TRUE(r.e->state(1).statusfade);
    ASSERT_TRUE(r.e->state(2).nextplay);
    r.t.bt_pauseClick(1);
    const float v = r.audio->volume(r.g.stream1).value_or(-1);
    EXPECT_GT(v, 0.6f);
    EXPECT_LT(v, 0.9f);
    EXPECT_EQ(r.s1.fader_, static_cast<int>(std::lround(v * 100)));
    r.run(4000); // the slide would have ended the cart and started cart 2
    EXPECT_EQ(r.e->state(1).cart, 1);
    EXPECT_TRUE(r.e->isPaused(1));
    EXPECT_FALSE(r.e->state(1).statusfade);
    EXPECT_FALSE(r.e->isPlaying(2));
    EXPECT_TRUE(r.logLines().isEmpty());
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), v, 0.001f);
    r.t.bt_playClick(1); // resumes at its fader's volume, no fade-in
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), v, 0.001f);
    r.run(200);
    ASSERT_TRUE(r.e->state(1).statusfade); // fading out again towards its end

    // Stop during that fade: not this one. Its line ends now, the cued cart starts at once.
    r.t.bt_stopClick(1);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_EQ(r.deck.panel[1], platform::clBtnFace);
    EXPECT_TRUE(r.e->isPlaying(2));
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(" - 10:00:07 - [00:05] cart1.wav")) << lines[0].toStdString();
}

TEST(OperatorControl, Play2Stop1WithFadeEndsAPausedChannelAndStartsTheClickedCart)
{
    TransportRig r;
    r.g.cfg_stop_and_play = true;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 500;
    r.cart(1, 8000);
    r.cart(2, 8000);
    r.cart(3, 8000);
    r.e->bt_cart1Click(1);
    r.run(1000);
    r.t.bt_pauseClick(1);
    r.run(300);
    r.e->bt_cart1Click(2);
    EXPECT_EQ(r.e->state(1).cart, 0); // ended at once and logged
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_EQ(r.deck.panel[2], platform::clRed);
    ASSERT_EQ(r.logLines().size(), 1);
    r.run(300);
    r.e->bt_cart1Click(3); // a later click still acts: channel 2 fades, cart 3 waits cued
    EXPECT_TRUE(r.e->state(2).statusfade);
    EXPECT_TRUE(r.e->state(1).nextplay);
    r.run(700);
    EXPECT_TRUE(r.e->isPlaying(1));
    EXPECT_EQ(r.e->state(1).cart, 3);
}

TEST(OperatorControl, ARepeatingCartIsNotMixedOverUntilRepeatGoesOff)
{
    TransportRig r;
    r.g.cfg_mix = true;
    r.g.time_mix = 1000;
    r.cart(1, 2500);
    r.cart(2, 3000);
    r.t.bt_repeatClick(1, true);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(6000); // two passes and a half
    EXPECT_EQ(r.e->state(2).cart, 0);
    EXPECT_EQ(peak(r.audio->takeCaptured(2)), 0.0f);
    r.t.bt_repeatClick(1, false);
    r.run(500); // the third pass began at 5 s: at 6.5 s it has run 1.5 s, with 1 s (the mix time) left
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_EQ(r.e->state(2).cart, 2);
    r.run(1100); // cart 1 ended at 7.5 s, and cart 2, having run its mix time, cues it again
    EXPECT_TRUE(r.e->state(1).nextplay);
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(" L ") && lines[0].contains("cart1.wav")) << lines[0].toStdString();
}

// Repeat switched on while the cart plays loops inside the stream: what the channel's device took
// runs through each loop point without a gap (a restart at the next monitor tick would leave one),
// with FADE off or on, and the cart never ends.
TEST(OperatorControl, RepeatSwitchedOnWhileACartPlaysLoopsWithoutAGap)
{
    for (const bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "FADE on" : "FADE off");
        TransportRig r;
        r.g.cfg_fade = fade;
        r.g.timefadein = 100;
        r.g.timefadeout = 300;
        r.cart(1, 1020); // ends inside a monitor tick
        r.e->bt_cart1Click(1);
        r.run(500);
        r.t.bt_repeatClick(1, true);
        r.run(3000); // loop points at 1.02, 2.04 and 3.06 s
        EXPECT_TRUE(r.e->isPlaying(1));
        const std::vector<float> out = r.audio->takeCaptured(1);
        std::size_t frame = 0;
        while (frame < out.size() / 2 && out[2 * frame] == 0.0f)
            ++frame; // up to the first sound (the sine starts at 0)
        int run = 0, longest = 0;
        for (; frame < out.size() / 2; ++frame) {
            run = out[2 * frame] == 0.0f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LE(longest, 1) << "silent frames in a row";
        EXPECT_GT(peak(out, out.size() - 2 * 4410), 0.49f); // at full level in the fourth pass
        EXPECT_TRUE(r.logLines().isEmpty());
    }
}

TEST(OperatorControl, AnEjectedNextCartStaysEjectedAndWritesNoLine)
{
    TransportRig r;
    r.g.time_mix = 1000;
    r.cart(1, 4000);
    r.cart(2, 3000);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(1100);
    ASSERT_TRUE(r.e->state(2).nextplay);
    r.t.bt_ejectClick(2);
    r.run(1000);
    EXPECT_EQ(r.e->state(2).cart, 0); // not cued again for cart 1
    EXPECT_EQ(r.deck.panel[2], platform::clBtnFace);
    EXPECT_TRUE(r.logLines().isEmpty()); // it never aired
    EXPECT_TRUE(r.messages.texts().isEmpty());
    r.run(2000); // cart 1 ends: the sequence goes on after it
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("cart1.wav"));
    EXPECT_TRUE(r.e->isPlaying(2));
}

TEST(OperatorControl, ThePositionBarSpansTheRealLengthAndNeverSeeksPastTheEnd)
{
    TransportRig r;
    r.cart(1, 3000);
    r.deck.rows[1][1].durationMs = 0; // stored without a length
    r.e->bt_cart1Click(1);
    r.run(200);
    r.t.pbPositionMouseDown(1, 200, 400); // the middle of a 400-pixel bar
    EXPECT_EQ(posMs(r, 1), 1500);
    EXPECT_EQ(r.s1.bar, 50);
    EXPECT_EQ(r.s1.elapsed, "00:01");
    EXPECT_EQ(r.s1.remain, "-00:01");
    EXPECT_EQ(r.t.pbPositionHover(1, 100, 400), "[00:01 -00:02]");
    r.run(100);
    EXPECT_TRUE(r.e->isPlaying(1));
    r.t.pbPositionMouseDown(1, 400, 400); // the very end: the last frame, then its natural end
    EXPECT_EQ(r.e->state(1).cart, 1);
    r.run(100);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_EQ(r.logLines().size(), 1);
    EXPECT_TRUE(r.messages.texts().isEmpty());
}

TEST(OperatorControl, EjectingTheCartJustMixedInPassesOnToTheCartAfterIt)
{
    TransportRig r;
    r.g.cfg_mix = true;
    r.g.time_mix = 2000;
    r.cart(1, 5000);
    r.cart(2, 4000);
    r.cart(3, 3000);
    r.e->setAuto(true);
    r.e->bt_cart1Click(1);
    r.run(3100); // cart 2 mixed in at 3 s
    ASSERT_TRUE(r.e->isPlaying(2));
    r.t.bt_ejectClick(2);
    // Not this one: cart 1 is past its mix point, so cart 3 comes in at once.
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_EQ(r.e->state(2).cart, 3);
    r.run(1950); // cart 1 ends at 5 s
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_EQ(r.e->state(2).cart, 3);
    EXPECT_EQ(r.logLines().size(), 2); // cart 2's eject (it aired) and cart 1's end
}

// NEXT under AUTO and FADE: what follows starts at the press, cued or not, under the fade-out, and
// the air never falls 20 dB below the carts' level (0.5) between them.
TEST(OperatorControl, NextStartsWhatFollowsAtThePressWithoutADip)
{
    struct Case {
        const char *name;
        int timeMix;   // the pre-load cues the next cart once this has run
        bool timeCart; // slot 2 is a time cart
        bool bed;      // cart 1 repeats
    } const cases[] = {
        {"onto a cart not cued yet", 8000, false, false},
        {"onto a cued cart", 1000, false, false},
        {"onto a time cart", 8000, true, false},
        {"off a repeating bed", 8000, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnnouncementRig r;
        FakeSwitches sw;
        int volFinal = 30;
        TransportController t{*r.e, r.g, sw, volFinal};
        r.clock.setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 1)));
        writeSine(r.timeDir + "HRS10.mp3", 1000, 0.5, 300);
        writeSine(r.timeDir + "MIN01.mp3", 1000, 0.5, 900);
        r.g.cfg_fade = true;
        r.g.timefadein = 1000;
        r.g.timefadeout = 2000;
        r.g.time_mix = c.timeMix;
        r.cart(1, c.bed ? 2000 : 20000);
        if (c.timeCart)
            r.deck.putTimeCart(1, 2);
        else
            r.cart(2, 6000);
        r.cart(3, 6000);
        t.bt_repeatClick(1, c.bed);
        r.e->setAuto(true);
        r.e->bt_cart1Click(1);
        r.go(3000);
        r.audio->takeCaptured(1);
        r.audio->takeCaptured(2);
        t.bt_nextClick(1);
        EXPECT_TRUE(c.timeCart ? r.ta.running() : r.e->isPlaying(2));
        r.go(2500);
        const std::vector<float> one = envelope(r.audio->takeCaptured(1));
        const std::vector<float> two = envelope(r.audio->takeCaptured(2));
        ASSERT_GE(std::min(one.size(), two.size()), 50u);
        for (size_t i = 0; i < 40; ++i) // 50 ms windows over the whole fade
            EXPECT_GE(std::max(one[i], two[i]), 0.05f) << "window " << i;
        EXPECT_NE(r.e->state(1).cart, 1); // the faded cart has gone
    }
}
