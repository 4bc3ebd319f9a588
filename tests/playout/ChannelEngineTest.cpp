#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/FileNames.h"
#include "playout/ChannelMonitor.h"
#include "support/BareMp3.h"
#include "support/ChannelFakes.h"

#include <cstdio>

using namespace chtest;

TEST(ChannelEngine, ClickPlaysTheCartRedAndItsNaturalEndFreesTheChannelOnce)
{
    Rig r;
    r.cart(1, 1000);
    r.e->bt_cart1Click(1);
    EXPECT_NE(r.g.stream1, 0u);
    EXPECT_EQ(r.deck.panel[1], platform::clRed);
    EXPECT_EQ(r.deck.button[1], platform::clRed);
    EXPECT_EQ(r.e->state(1).cart, 1);
    EXPECT_EQ(r.s1.title_, "cart1.wav");
    EXPECT_EQ(r.s1.remain, "-00:01");
    r.run(500);
    EXPECT_EQ(r.s1.elapsed, "00:00");
    EXPECT_GT(r.s1.left, 40); // a sine at half scale
    EXPECT_EQ(r.s1.fader_, 100);
    EXPECT_EQ(r.s1.bar, 50);
    EXPECT_GT(peak(r.audio->takeCaptured(1)), 0.45f);
    r.run(1000);
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_FALSE(r.e->timerOn(1));
    EXPECT_EQ(r.deck.panel[1], platform::clBtnFace);
    EXPECT_EQ(r.deck.button[1], r.deck.rows[1][1].colour); // its own colour back
    EXPECT_EQ(r.s1.title_, " ");
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("10:00:00 [CH1] - 10:00:00 - 10:00:01 - [00:01] cart1.wav"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" (" + r.dir.slashed() + ")"));
    EXPECT_TRUE(r.messages.texts().isEmpty());
    r.run(1000);
    EXPECT_EQ(r.logLines().size(), 1);
}

TEST(ChannelEngine, FadeInFromSilenceOnAFreshStartNoneOnResume)
{
    Rig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 1000;
    r.g.timefadeout = 100;
    r.cart(1, 5000);
    r.e->bt_cart1Click(1);
    EXPECT_EQ(r.audio->volume(r.g.stream1).value_or(-1), 0.0f);
    r.run(500);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.5f, 0.06f);
    EXPECT_NEAR(r.s1.fader_, 50, 6); // the fader follows the real volume
    const std::vector<float> out = r.audio->takeCaptured(1);
    // the ramp: quiet at first, louder at the end of the stretch
    EXPECT_LT(peak(out, 0, 2 * 4410), 0.06f);
    EXPECT_GT(peak(out, out.size() - 2 * 2205), 0.15f);
    r.run(600); // the fade-in is over
    r.audio->pause(r.g.stream1);
    r.audio->setVolume(r.g.stream1, 0.7f);
    r.e->bt_playClick(1); // a resume keeps the volume
    r.run(100);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.7f, 0.001f);
}

TEST(ChannelEngine, LoopRestartsOncePerPassAndAFadedStopEndsIt)
{
    Rig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 300;
    r.cart(1, 1000);
    r.e->setRepeat(1, true);
    r.e->bt_cart1Click(1);
    ASSERT_TRUE(r.e->state(1).loop);
    std::int64_t last = -1;
    int passes = 1;
    for (int t = 0; t < 2900; t += 50) {
        r.run(50);
        const std::int64_t pos = r.audio->position(r.g.stream1);
        if (pos < last)
            ++passes;
        last = pos;
    }
    EXPECT_EQ(passes, 3);
    EXPECT_NE(r.g.stream1, 0u);
    EXPECT_TRUE(r.logLines().isEmpty());

    r.e->btnStopClick(1); // with FADE on: fades, and the end of the fade ends the loop
    EXPECT_TRUE(r.e->state(1).statusfade);
    r.run(500);
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.e->state(1).cart, 0);
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(" L ")) << lines[0].toStdString();
}

// Repeat adds no silence at the loop point, with FADE off or on (a repeating cart does not fade
// out at the end of each pass): in what the channel's device took, never two silent frames in a row.
TEST(ChannelEngine, RepeatIsSeamlessInTheCapturedOutput)
{
    for (const bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "FADE on" : "FADE off");
        Rig r;
        r.g.cfg_fade = fade;
        r.g.timefadein = 100;
        r.g.timefadeout = 300;
        r.cart(1, 1020); // ends inside a monitor tick
        r.e->setRepeat(1, true);
        r.e->bt_cart1Click(1);
        r.run(3500); // three loop points
        EXPECT_TRUE(r.e->isPlaying(1));
        const std::vector<float> out = r.audio->takeCaptured(1);
        std::size_t frame = 0;
        while (frame < out.size() / 2 && out[2 * frame] == 0.0f && out[2 * frame + 2] == 0.0f)
            ++frame; // up to the first sound (the sine starts at 0)
        int run = 0, longest = 0;
        for (; frame < out.size() / 2; ++frame) {
            run = out[2 * frame] == 0.0f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LE(longest, 1);
        EXPECT_GT(peak(out, out.size() - 2 * 4410), 0.49f); // at full level on the fourth pass
        EXPECT_TRUE(r.logLines().isEmpty());
    }
}

TEST(ChannelEngine, FrozenSourceEndsAtTheNextTickHealthyOneNever)
{
    Rig r;
    r.cart(1, 30000);
    r.e->bt_cart1Click(1);
    for (int t = 0; t < 20000; t += 50) { // a long healthy play: never taken for a stall
        r.run(50);
        ASSERT_EQ(r.e->state(1).cart, 1) << t << " pos " << r.audio->position(r.g.stream1) << " "
                                         << r.messages.texts().join(";").toStdString();
    }
    // Time goes on, the stream does not: a frozen source. Ended at the tick after it has stood
    // still for the stall time, not for a short hold-up.
    int ticks = 0;
    while (r.e->state(1).cart == 1 && ticks < 20) {
        r.clock.advance(50);
        r.e->tick(1);
        ++ticks;
    }
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_EQ(ticks, int(kStallMs / 50) + 1);
    EXPECT_EQ(r.logLines().size(), 1);
}

TEST(ChannelEngine, OpenFailureLeavesTheChannelFree)
{
    Rig r;
    r.deck.put(1, 3, r.file("missing.mp3"), 1000);
    r.e->bt_cart1Click(3);
    ASSERT_EQ(r.messages.texts().size(), 1);
    EXPECT_EQ(r.messages.texts()[0],
              "E1555[2] File not found- opening file: " + r.file("missing.mp3") + " (cart 3: missing.mp3)");
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.deck.panel[3], platform::clBtnFace);

    r.cart(1, 5000);
    r.run(300);
    r.e->bt_cart1Click(1);
    r.run(300);
    r.e->bt_cart1Click(3); // NEXT regime, Play2=Stop1 off: cued on channel 2, which fails
    ASSERT_EQ(r.messages.texts().size(), 2);
    EXPECT_EQ(r.messages.texts()[1],
              "E3540[2] File not found- opening file: " + r.file("missing.mp3") + " (cart 3: missing.mp3)");
    EXPECT_EQ(r.e->state(2).cart, 0);
}

// The code stays for whoever looks it up; the words after it say what is wrong with the file.
TEST(ChannelEngine, OpenFailuresSayTheirCauseAfterTheCode)
{
    Rig r;
    zvtest::makeFifo(r.file("pipe.mp3"));
    QDir(r.dir.path()).mkdir("folder.mp3");
    QFile::link(r.file("loop.mp3"), r.file("loop.mp3"));
    zvtest::writeFile(r.file("corrupt.mp3"), QByteArray(20000, '\x5a'));
    struct Case {
        QString path, code, words;
    };
    const Case cases[] = {
        {r.file("missing.mp3"), "2", "File not found"},    {r.file("pipe.mp3"), "2", "Not a regular file"},
        {r.file("folder.mp3"), "2", "Not a regular file"}, {r.file("loop.mp3"), "2", "Symbolic link loop"},
        {"/dev/zero", "2", "Not a regular file"},          {r.file("corrupt.mp3"), "41", "Unreadable format"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ++n;
        r.deck.put(1, n, c.path, 1000);
        r.run(300); // past the click guard
        r.e->bt_cart1Click(n);
        ASSERT_EQ(r.messages.texts().size(), n);
        EXPECT_EQ(r.messages.texts().last(), "E1555[" + c.code + "] " + c.words +
                                                 "- opening file: " + c.path + " (cart " +
                                                 QString::number(n) + ": " + r.deck.rows[1][n].caption + ")");
        EXPECT_EQ(r.e->state(1).cart, 0);
    }
}

TEST(ChannelEngine, ClickGuardAndCtrl)
{
    Rig r;
    r.cart(1, 5000);
    r.cart(2, 5000);
    r.e->bt_cart1Click(5); // empty: accepted by the guard, does nothing
    r.run(100);
    r.e->bt_cart1Click(1);
    EXPECT_EQ(r.e->state(1).cart, 0); // within 200 ms of the empty click
    r.run(100);
    r.e->bt_cart1Click(1, true); // Ctrl: ignored and does not arm
    EXPECT_EQ(r.e->state(1).cart, 0);
    r.e->bt_cart1Click(1);
    EXPECT_EQ(r.e->state(1).cart, 1);
}

TEST(ChannelEngine, AutoRunPlaysTheFilledCartsAlternatingChannels)
{
    Rig r;
    r.cart(1, 600);
    r.cart(2, 600);
    r.cart(4, 600);
    r.e->setAuto(true);
    r.g.time_mix = 100000; // no pre-load: each cart starts when the other ends
    r.e->bt_cart1Click(1);
    r.run(2400);
    const QStringList lines = r.logLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("[CH1]") && lines[0].contains("cart1.wav")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("[CH2]") && lines[1].contains("cart2.wav")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("[CH1]") && lines[2].contains("cart4.wav")) << lines[2].toStdString();
    EXPECT_TRUE(r.messages.texts().isEmpty()) << r.messages.texts().join('\n').toStdString();
}

TEST(ChannelEngine, CuedCartTakesOverWithPlay2Stop1AndLogsP)
{
    Rig r;
    r.g.cfg_stop_and_play = true;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 200;
    r.cart(1, 5000);
    r.cart(2, 5000);
    r.e->bt_cart1Click(1);
    r.run(300);
    r.e->bt_cart1Click(2); // channel 1 fades, cart 2 waits cued on channel 2
    EXPECT_EQ(r.deck.panel[2], platform::clYellow);
    EXPECT_TRUE(r.e->state(2).nextplay);
    EXPECT_TRUE(r.s2.next);
    r.run(400);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_EQ(r.deck.panel[2], platform::clRed);
    EXPECT_FALSE(r.e->state(2).nextplay);
    r.e->bt_cart1Click(2); // stop it: FADE on
    r.run(400);
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("10:00:00 [CH2] P  - ")) << lines[1].toStdString();
}

TEST(ChannelEngine, ParksThePointerOnTheNextCartWithoutAuto)
{
    Rig r;
    r.cart(7, 300);
    r.cart(10, 300);
    r.deck.cursorOn = 7;
    r.e->bt_cart1Click(7);
    r.run(500);
    EXPECT_TRUE(r.deck.calls.contains("park10"));
    EXPECT_EQ(r.g.cart_canal1, 10);

    // a manual stop: nothing moves
    r.deck.calls.clear();
    r.deck.cursorOn = 10;
    r.e->bt_cart1Click(10);
    r.run(100);
    r.e->btnStopClick(1);
    EXPECT_FALSE(r.deck.calls.contains("park11"));
    EXPECT_FALSE(r.e->stopManual1());
}

// A cart of a page not on screen ends: its line is written and the sequence goes on on its own
// page, while the page on screen keeps its colours, focus and pointer. The deck offers no way
// to switch the page shown, so what reaches the screen is all there is to watch.
TEST(ChannelEngine, EndedCartOfAnotherPageLogsAndContinuesThereLeavingThePageOnScreenAlone)
{
    Rig r;
    r.cart(1, 300);
    const QString p2 = r.file("p2.wav");
    writeSine(p2, 300);
    r.deck.put(2, 1, p2, 300);
    r.deck.put(2, 2, p2, 300, "second");
    r.deck.page = 2;
    r.e->setAuto(true);
    r.g.time_mix = 100000;
    r.e->bt_cart1Click(1);
    r.deck.turnTo(5); // the operator looks at page 5
    r.deck.offScreen.clear();
    r.deck.cursorOn = 1;
    r.run(400);
    EXPECT_EQ(r.e->state(2).cart, 2);
    EXPECT_EQ(r.e->state(2).pagina, 2);
    EXPECT_EQ(r.e->mark(2, 2), CartMark::Playing);
    EXPECT_EQ(r.s2.title_, "second");
    EXPECT_TRUE(r.logLines().value(0).contains("p2.wav"));
    // Meant for page 2 only: the ended cart's colours back, the next one's focus and red.
    for (const char *call : {"panel2/1", "button2/1", "focus2/2", "panel2/2", "button2/2"})
        EXPECT_TRUE(r.deck.offScreen.contains(call))
            << call << " " << r.deck.offScreen.join(' ').toStdString();
    EXPECT_TRUE(r.deck.calls.filter("focus").isEmpty()) << r.deck.calls.join(' ').toStdString();
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(r.deck.panel[n], platform::clBtnFace) << n;
        EXPECT_EQ(r.deck.button[n], platform::clBtnFace) << n;
    }
}

// Without AUTO the pointer parks after a cart that ended only on that cart's page: on another
// page the slot under it holds another cart.
TEST(ChannelEngine, ThePointerParksOnlyOnTheEndedCartsPage)
{
    for (const int shown : {2, 5}) {
        SCOPED_TRACE(shown);
        Rig r;
        const QString p2 = r.file("p2.wav");
        writeSine(p2, 300);
        r.deck.put(2, 1, p2, 300);
        r.deck.put(2, 2, p2, 300);
        r.deck.page = 2;
        r.e->bt_cart1Click(1);
        r.deck.page = shown;
        r.deck.cursorOn = 1;
        r.run(500);
        EXPECT_EQ(r.e->state(1).cart, 0);
        EXPECT_EQ(r.deck.calls.contains("park2"), shown == 2) << r.deck.calls.join(' ').toStdString();
        EXPECT_EQ(r.g.cart_canal1, shown == 2 ? 2 : 1);
    }
}

TEST(ChannelEngine, UnwritableLogIsReportedOnceAndTheSequenceGoesOn)
{
    Rig r;
    r.g.pasta_logs = r.file("no/such/folder");
    r.cart(1, 400);
    r.cart(2, 400);
    r.cart(3, 400);
    r.e->setAuto(true);
    r.g.time_mix = 100000;
    r.e->bt_cart1Click(1);
    r.run(500);
    EXPECT_EQ(r.e->state(2).cart, 2); // the next cart started before the failing write
    r.run(500);
    EXPECT_EQ(r.e->state(1).cart, 3);
    ASSERT_EQ(r.messages.texts().size(), 1);
    EXPECT_TRUE(r.messages.texts()[0].startsWith("Cannot write to log file : "));
}

TEST(ChannelEngine, JingleChannelStartsAtFullVolumeAndRaisesItsEndFlag)
{
    Rig r;
    r.g.cfg_fade = true; // never a fade on channel 3
    r.g.dev_canal3 = 3;
    writeSine(r.file("jingle.wav"), 300);
    int timers = 0;
    r.e->hooks.startJingleTimer = [&] { ++timers; };
    ASSERT_NE(r.e->AudioOpen(3, r.file("jingle.wav"), r.g.dev_canal3, false), 0u);
    EXPECT_EQ(r.e->jingle().inicio3, "10:00:00 [CH3] - ");
    EXPECT_EQ(r.e->jingle().local3, " (" + r.dir.slashed() + ")");
    EXPECT_TRUE(r.e->AudioPlay3().ok());
    EXPECT_EQ(r.e->jingle().inicio3, "10:00:00 [CH3] - 10:00:00");
    EXPECT_EQ(timers, 1);
    EXPECT_EQ(r.audio->volume(r.g.stream3).value_or(-1), 1.0f);
    EXPECT_FALSE(r.e->jingle().ended);
    r.run(400);
    EXPECT_TRUE(r.e->jingle().ended);
    EXPECT_EQ(r.g.dur3, 300);
}

// A raw AAC file states no length: the open gives FFmpeg's estimate from the first frames' bit
// rate (loud noise first, then silence: far too short), and the counted length arrives while the
// cart plays. From then on the channel's length is the counted one: no fade-out at the estimate,
// the remaining time counts to the real end, and the fade-out starts one fade time before it.
TEST(ChannelEngine, ALengthCorrectedWhilePlayingMovesTheFadeOutToTheRealEnd)
{
    Rig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 1000;
    const QString path = r.file("late.aac");
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "anoisesrc=duration=6:amplitude=0.8:sample_rate=44100,"
                                           "volume='if(lt(t,1.5),1,0)':eval=frame",
                                           "-ac", "2", "-c:a", "aac", "-b:a", "256k", "-f", "adts", path}),
              0)
        << "ffmpeg is needed to make the fixture";
    ASSERT_NE(r.e->AudioOpen(5, path, r.g.dev_cue, false), 0u);
    const int estimate = r.g.dur_probe;
    r.audio->freeStream(r.g.stream_probe);
    ASSERT_LT(estimate, 2500);
    r.deck.put(1, 1, path, estimate); // the cart stored the estimate

    r.e->bt_cart1Click(1);
    r.run(4500);
    EXPECT_EQ(r.g.dur1, 6037); // 260 AAC frames less the encoder delay
    EXPECT_FALSE(r.e->state(1).statusfade);
    EXPECT_EQ(r.audio->volume(r.g.stream1).value_or(-1), 1.0f);
    EXPECT_EQ(r.s1.remain, "-00:02");
    r.run(700);
    EXPECT_TRUE(r.e->state(1).statusfade);
    r.run(1500);
    EXPECT_EQ(r.g.stream1, 0u);
    EXPECT_EQ(r.e->state(1).cart, 0);
}

// A cued header-less MP3 shows the cart's stored length until the frame walk, which runs after
// its open, tells the exact one; the strip and the page then show that.
TEST(ChannelEngine, ACuedHeaderlessMp3ShowsItsExactLengthOnceTheWalkTellsIt)
{
    Rig r;
    const QString path = r.file("bare.mp3");
    ASSERT_TRUE(zvtest::makeBareMp3(path, 1000, 4000));
    const int exact = static_cast<int>(zvtest::decodedFrames(path) * 1000 / 44100);
    r.deck.put(1, 3, path, 2000);
    r.g.cart_canal2 = 3;
    ASSERT_TRUE(r.e->carrega_nextplay(2, 1));
    EXPECT_EQ(r.e->state(2).dur, 2000);
    EXPECT_EQ(r.s2.remain, "-00:02");
    r.audio->advance(0); // the walk
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(r.e->state(2).dur, exact);
    EXPECT_EQ(r.s2.remain, "-" + pages::DurtoStr(exact));
    EXPECT_EQ(r.deck.rows[1][3].durationMs, exact);
    EXPECT_TRUE(r.messages.shown.isEmpty());
}

// Channel numbers reach the channels' variables through one mapping that refuses strangers; a
// wrong number used to mean channel 1 without a word.
TEST(ChannelEngine, ChannelAndSlotNumbersOutsideTheirRangeAreRefused)
{
    Rig r;
    r.cart(1, 1000);
    r.e->bt_cart1Click(1);
    // Distinct values on each side, so that a crossed mapping shows.
    r.g.dur2 = 1234;
    r.g.cart_canal2 = 7;
    ASSERT_NE(r.g.stream1, 0u);
    EXPECT_EQ(r.e->state(1).stream, r.g.stream1);
    EXPECT_EQ(r.e->state(2).stream, 0u);
    EXPECT_EQ(r.e->state(1).cartCanal, 1);
    EXPECT_EQ(r.e->state(2).cartCanal, 7);
    EXPECT_EQ(r.e->state(2).dur, 1234);
    for (int k : {0, 3, -1}) {
        EXPECT_THROW(r.e->state(k), std::out_of_range) << k;
        EXPECT_THROW(r.e->setVolume(k, 50), std::out_of_range) << k;
        EXPECT_THROW(r.e->stopAndRewind(k), std::out_of_range) << k;
        EXPECT_THROW(r.e->eject(k), std::out_of_range) << k;
    }
    writeSine(r.file("probe.wav"), 300);
    const HSTREAM probe = r.e->AudioOpen(5, r.file("probe.wav"), r.g.dev_cue, false);
    ASSERT_NE(probe, 0u);
    EXPECT_EQ(r.g.stream_probe, probe);
    EXPECT_EQ(r.g.dur_probe, 300);
    ASSERT_NE(r.e->AudioOpen(4, r.file("probe.wav"), r.g.dev_cue, false), 0u);
    EXPECT_EQ(r.g.dur_cue, 300);
    const HSTREAM before = r.g.stream1;
    const HSTREAM told = r.e->AudioOpen(6, r.file("probe.wav"), r.g.dev_cue, false); // the time announcement
    ASSERT_NE(told, 0u);
    EXPECT_EQ(r.g.stream_hc, told);
    EXPECT_EQ(r.e->announcementStream(), told);
    r.e->freeAnnouncement();
    EXPECT_EQ(r.g.stream_hc, 0u);
    EXPECT_THROW(r.e->AudioOpen(7, r.file("probe.wav"), 1, false), std::out_of_range);
    EXPECT_THROW(r.e->AudioOpen(0, r.file("probe.wav"), 1, false), std::out_of_range);
    EXPECT_EQ(r.g.stream1, before); // nothing opened, nothing overwritten
    EXPECT_EQ(r.e->state(1).cart, 1);
}

// The AGC switch and its parameters reach a cart that is already playing, both ways.
TEST(ChannelEngine, AgcChangeReachesTheOpenStream)
{
    Rig r;
    r.cart(1, 4000, 0.5);
    r.e->bt_cart1Click(1);
    r.run(300);
    (void)r.audio->takeCaptured(1);
    r.run(200);
    EXPECT_GT(peak(r.audio->takeCaptured(1)), 0.45f); // no damping

    r.g.cfg_agc = true;
    r.g.agc_gain = 1.0f;
    r.g.agc_target = 0.1f;
    r.g.agc_quiet = 0.01f;
    r.g.agc_rate = 0.0f;
    r.g.agc_delay = 1.0f;
    r.e->applyAgc();
    r.run(300); // past the glide
    (void)r.audio->takeCaptured(1);
    r.run(200);
    EXPECT_LT(peak(r.audio->takeCaptured(1)), 0.12f); // held at the target

    r.g.cfg_agc = false;
    r.e->applyAgc();
    r.run(300);
    (void)r.audio->takeCaptured(1);
    r.run(200);
    EXPECT_GT(peak(r.audio->takeCaptured(1)), 0.45f); // the effect is gone
}

// AGC changes reach the cart on the air without a step in what is heard: off, on again and new
// parameters each glide (no change over 1 dB from one 10 ms stretch of the output to the next).
TEST(ChannelEngine, AgcChangesOnAPlayingCartGlideWithoutAStep)
{
    Rig r;
    r.cart(1, 20000, 0.03); // a quiet cart: the AGC raises it twelvefold
    r.g.cfg_agc = true;
    r.g.agc_gain = 1.0f;
    r.g.agc_target = 0.36f;
    r.g.agc_quiet = 0.01f;
    r.g.agc_rate = 0.1f;
    r.g.agc_delay = 0.0f;
    r.e->bt_cart1Click(1);
    r.run(3000);
    (void)r.audio->takeCaptured(1);
    r.run(100);
    EXPECT_NEAR(peak(r.audio->takeCaptured(1)), 0.36f, 0.01f);

    // Peaks of 10 ms stretches; the largest change in dB from one to the next.
    const auto largestStepDb = [](const std::vector<float> &out) {
        constexpr size_t kStretch = 2 * 441;
        double worst = 0, before = -1;
        for (size_t at = 0; at + kStretch <= out.size(); at += kStretch) {
            const double p = peak(out, at, at + kStretch);
            if (before > 0 && p > 0)
                worst = std::max(worst, std::fabs(20 * std::log10(p / before)));
            before = p;
        }
        return worst;
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        float settled; // the peak heard once the change is done
    };
    const Step steps[] = {
        {"AGC off", [&] { r.g.cfg_agc = false; }, 0.03f},
        {"AGC on again", [&] { r.g.cfg_agc = true; }, 0.36f},
        {"a lower target", [&] { r.g.agc_target = 0.1f; }, 0.1f},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        r.run(50);
        s.change();
        r.e->applyAgc();
        r.run(3000);
        const std::vector<float> heard = r.audio->takeCaptured(1);
        EXPECT_LE(largestStepDb(heard), 1.0);
        EXPECT_NEAR(peak(heard, heard.size() - 2 * 4410), s.settled, 0.005f);
    }
}

// A 30 ms file that has played out before its start returns (the GUI thread held right after
// the start): its end is still seen, the channel freed and logged, and AUTO goes on.
TEST(ChannelEngine, AShortFileThatEndsWhileTheGuiThreadIsHeldAfterItsStartIsSeen)
{
    Rig r;
    r.cart(1, 30);
    r.cart(2, 1000);
    r.e->setAuto(true);
    r.g.time_mix = 100000;
    int held = 0;
    r.e->hooks.started = [&](HSTREAM) {
        if (held++ == 0)
            r.audio->advance(100);
    };
    r.e->bt_cart1Click(1);
    r.run(50);
    EXPECT_EQ(r.e->state(1).cart, 0);
    EXPECT_TRUE(r.e->isPlaying(2));
    ASSERT_EQ(r.logLines().size(), 1);
    EXPECT_TRUE(r.logLines()[0].contains("cart1.wav"));

    // channel 3 (jingles) the same
    held = 0;
    r.g.dev_canal3 = 3;
    writeSine(r.file("jingle.wav"), 30);
    ASSERT_NE(r.e->AudioOpen(3, r.file("jingle.wav"), r.g.dev_canal3, false), 0u);
    EXPECT_TRUE(r.e->AudioPlay3().ok());
    EXPECT_TRUE(r.e->jingle().ended);
}

namespace
{
// The video window as the channels see it: it plays until closed, and closing hands back
// "ended" as the window does.
struct VideoRig : TransportRig {
    int shown = 0, closed = 0;
    VideoRig()
    {
        g.cfg_stop_and_play = true;
        g.timefadein = 0;
        g.timefadeout = 200;
        e->hooks.playVideo = [this](int, const QString &) { return ++shown > 0; };
        e->hooks.closeVideo = [this] {
            ++closed;
            e->videoClosed();
        };
        deck.put(1, 5, file("clip.mp4"), 60000);
        cart(6, 1000);
    }
};
} // namespace

// Play2=Stop1 over a video, both directions, with and without FADE: the video closes and is
// logged with its real end, the clicked cart plays to its end and is logged with its own.
TEST(ChannelEngine, Play2Stop1OverAVideoClosesItAndTheClickedCartPlaysToItsEnd)
{
    for (const bool fade : {false, true}) {
        for (int vk = 1; vk <= 2; ++vk) {
            SCOPED_TRACE(QStringLiteral("video on %1, fade %2").arg(vk).arg(fade).toStdString());
            VideoRig r;
            r.g.cfg_fade = fade;
            const int o = vk == 1 ? 2 : 1;
            r.e->AudioOpenPlay(vk, 1, 5);
            r.run(2000);
            r.e->bt_cart1Click(6);
            EXPECT_EQ(r.closed, 1);
            EXPECT_EQ(r.g.estado_video, VideoState::None);
            EXPECT_EQ(r.e->state(vk).cart, 0);
            EXPECT_TRUE(r.e->isPlaying(o));
            r.run(1050);
            EXPECT_EQ(r.e->state(o).cart, 0);
            const QStringList lines = r.logLines();
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("CH%1v - 10:00:00 - 10:00:02 - ").arg(vk)))
                << lines[0].toStdString();
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10:00:02 [CH%1]").arg(o)) &&
                        lines[1].contains("10:00:03 - [00:01] cart6.wav"))
                << lines[1].toStdString();
            EXPECT_EQ(r.shown, 1);
        }
    }
}

// Stop and NEXT on the video's channel close it; a click on the video cart stops it, also when
// its video has just ended and the monitor has not yet taken the end: it never starts again.
TEST(ChannelEngine, StopsOfTheVideosChannelCloseItAndNeverRestartIt)
{
    const std::function<void(VideoRig &)> stops[] = {
        [](VideoRig &r) { r.t.bt_stopClick(1); },
        [](VideoRig &r) { r.t.lblfileClick(1); },
        [](VideoRig &r) { r.e->bt_cart1Click(5); },
        [](VideoRig &r) {
            r.e->videoClosed(); // the window closed at the video's end
            r.e->bt_cart1Click(5);
        },
    };
    for (const auto &stop : stops) {
        VideoRig r;
        r.e->AudioOpenPlay(1, 1, 5);
        r.run(1000);
        stop(r);
        EXPECT_EQ(r.g.estado_video, VideoState::None);
        EXPECT_EQ(r.e->state(1).cart, 0);
        r.run(500);
        EXPECT_EQ(r.shown, 1);
        EXPECT_EQ(r.e->state(2).cart, 0);
        const QStringList lines = r.logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("CH1v - 10:00:00 - 10:00:01 - ")) << lines[0].toStdString();
    }
}

// What is on the output screen when the program ends is logged as ending then, once: a video (it
// holds no stream) and a picture (it holds no channel). One that failed to open writes no line;
// its message names cart, file and cause, and AUTO passes over it. A second video is refused
// with a word.
TEST(ChannelEngine, VideoAndPictureLinesAtTheEndNoneForOneThatFailed)
{
    const QString png = QStringLiteral("logo.png");
    for (const int shown : {5, 7}) {
        SCOPED_TRACE(shown);
        VideoRig r;
        r.deck.put(1, 7, r.file(png), 0);
        r.e->AudioOpenPlay(2, 1, shown);
        EXPECT_EQ(r.e->picture().has_value(), shown == 7);
        EXPECT_EQ(r.e->state(2).cart, shown == 7 ? 0 : shown); // a picture holds no channel
        EXPECT_EQ(r.deck.panel[shown], platform::clRed);
        r.run(2000);
        r.e->logOnAir();
        r.e->stopNow(2); // the teardown closes the window afterwards
        r.e->closePicture();
        r.run(100);
        const QStringList lines = r.logLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("CH2v - 10:00:00 - 10:00:02 - ") &&
                    lines[0].contains(r.deck.rows[1][shown].file))
            << lines[0].toStdString();
        EXPECT_EQ(r.deck.panel[shown], platform::clBtnFace);
    }
    for (const bool isPicture : {false, true}) {
        SCOPED_TRACE(isPicture);
        VideoRig r;
        const int failing = 5;
        if (isPicture)
            r.deck.put(1, failing, r.file(png), 0);
        r.e->setAuto(true);
        r.e->AudioOpenPlay(1, 1, failing);
        r.e->videoFailed(41, "not a video or picture file");
        r.e->hooks.closeVideo(); // the window closes and hands the end back
        r.run(100);
        EXPECT_EQ(r.g.estado_video, VideoState::None);
        ASSERT_EQ(r.messages.texts().size(), 1) << r.messages.texts().join("\n").toStdString();
        const QString path = r.deck.rows[1][failing].path();
        EXPECT_EQ(r.messages.texts()[0].toStdString(),
                  QStringLiteral("E1555[41]- opening file: %1 (cart %2: %3): not a video or picture file")
                      .arg(path)
                      .arg(failing)
                      .arg(r.deck.rows[1][failing].caption)
                      .toStdString());
        EXPECT_TRUE(r.e->isPlaying(1) || r.e->isPlaying(2)); // the cart after it
        r.e->logOnAir();
        for (const QString &l : r.logLines())
            EXPECT_FALSE(l.startsWith("CH")) << l.toStdString();
    }
    {
        VideoRig r;
        r.deck.put(1, 8, r.file("other.mp4"), 3000);
        r.e->AudioOpenPlay(1, 1, 5);
        r.e->AudioOpenPlay(2, 1, 8);
        EXPECT_EQ(r.shown, 1);
        EXPECT_EQ(r.e->state(2).cart, 0);
        EXPECT_EQ(r.messages.texts(), QStringList{"Not started, a video is playing: " + r.file("other.mp4") +
                                                  " (cart 8: other.mp4)"});
    }
}

// The end of a channel clears the slot of the cart it held, also when a time cart clicked meanwhile
// made cart_canal2 name another slot (channel 2 plays a video and holds no stream).
TEST(ChannelEngine, TheEndOfAVideoClearsItsOwnSlotAfterATimeCartWasClicked)
{
    VideoRig r;
    int told = 0;
    r.e->hooks.timeAnnouncement = [&told] { ++told; };
    r.g.pasta_time = "/time/";
    r.deck.putTimeCart(1, 9);
    r.e->AudioOpenPlay(2, 1, 5);
    ASSERT_EQ(r.deck.panel[5], platform::clRed);
    r.run(300);
    r.e->bt_cart1Click(9);
    ASSERT_EQ(told, 1);
    EXPECT_EQ(r.g.cart_canal2, 9);
    r.t.bt_stopClick(2); // the video closes and its channel ends
    EXPECT_EQ(r.e->state(2).cart, 0);
    EXPECT_EQ(r.deck.panel[5], platform::clBtnFace);
    EXPECT_EQ(r.deck.button[5], r.deck.rows[1][5].colour);
    EXPECT_EQ(r.deck.panel[9], platform::clBtnFace);
    EXPECT_EQ(r.deck.button[9], platform::clBtnFace); // the time cart keeps its own colour
}

// A cart cued beside a playing video starts when its yellow cart is clicked (the video held
// every start of the other channel before).
TEST(ChannelEngine, ACuedCartBesideAVideoStartsOnItsClick)
{
    VideoRig r;
    r.g.cfg_stop_and_play = false; // NEXT regime: the click cues
    r.e->AudioOpenPlay(1, 1, 5);
    r.run(500);
    r.e->bt_cart1Click(6);
    ASSERT_EQ(r.deck.panel[6], platform::clYellow);
    r.run(300);
    r.e->bt_cart1Click(6);
    EXPECT_TRUE(r.e->isPlaying(2));
    EXPECT_EQ(r.g.estado_video, VideoState::Playing1);
    EXPECT_EQ(r.closed, 0);
}

TEST(ChannelEngine, CartWhoseFileNameIsNotUtf8Plays)
{
    Rig r;
    // "café.wav" in Latin-1, as an old copy leaves it: the name is as the folder scan gives it.
    const QByteArray raw = QFile::encodeName(r.dir.slashed()) + "caf\xE9.wav";
    writeSine(r.file("plain.wav"), 1000, 0.5);
    ASSERT_EQ(::rename(QFile::encodeName(r.file("plain.wav")).constData(), raw.constData()), 0);
    const QString path = platform::decodePath(raw);
    r.deck.put(1, 1, path, 1000);
    r.e->bt_cart1Click(1);
    ASSERT_NE(r.g.stream1, 0u) << r.messages.texts().join("|").toStdString();
    r.run(500);
    EXPECT_GT(peak(r.audio->takeCaptured(1)), 0.45f);
    EXPECT_TRUE(r.messages.texts().isEmpty());
}

// What a channel holds and shows is the engine's own: the state and the cart's mark follow a cart
// from its cue to its end, and the cue takes the level and the repeat switch the operator set
// before it, sent as commands.
TEST(ChannelEngine, TheChannelStateFollowsACartFromItsCueToItsEnd)
{
    using Play = ChannelState::Play;
    TransportRig r;
    r.g.cfg_fade = true;
    r.g.timefadein = 0;
    r.g.timefadeout = 500;
    r.cart(2, 5000);
    r.t.trackVolumeChange(1, 40);
    r.t.bt_repeatClick(1, true);
    EXPECT_EQ(r.e->state(1).play, Play::Free);
    EXPECT_EQ(r.e->state(1).title, " ");

    r.g.cart_canal1 = 2;
    ASSERT_TRUE(r.e->carrega_nextplay(1, 1));
    ChannelState st = r.e->state(1);
    EXPECT_EQ(st.play, Play::Cued);
    EXPECT_EQ(st.cart, 2);
    EXPECT_EQ(st.pagina, 1);
    EXPECT_EQ(st.title, "cart2.wav");
    EXPECT_EQ(st.mark, CartMark::Cued);
    EXPECT_TRUE(st.loop);
    EXPECT_EQ(st.volume, 40);
    EXPECT_NEAR(r.audio->volume(r.g.stream1).value_or(-1), 0.40f, 0.001f);
    EXPECT_EQ(r.e->mark(1, 2), CartMark::Cued);
    EXPECT_EQ(r.e->mark(2, 2), CartMark::None); // the same slot of another page
    EXPECT_EQ(r.deck.panel[2], platform::clYellow);

    r.t.bt_playClick(1);
    EXPECT_EQ(r.e->state(1).play, Play::Playing);
    EXPECT_EQ(r.e->mark(1, 2), CartMark::Playing);
    EXPECT_EQ(r.deck.panel[2], platform::clRed);
    r.run(300);
    r.t.bt_pauseClick(1);
    EXPECT_EQ(r.e->state(1).play, Play::Paused);
    EXPECT_EQ(r.e->mark(1, 2), CartMark::Cued);
    EXPECT_EQ(r.deck.panel[2], platform::clYellow);
    r.t.bt_pauseClick(1);
    EXPECT_EQ(r.e->state(1).play, Play::Playing);

    // The operator's click stops it with a fade: unmarked while it still sounds, so a second
    // click finds nothing to stop.
    r.run(300);
    r.e->bt_cart1Click(2);
    EXPECT_EQ(r.e->state(1).play, Play::Playing);
    EXPECT_EQ(r.e->mark(1, 2), CartMark::None);
    EXPECT_EQ(r.deck.panel[2], platform::clBtnFace);
    r.run(250);
    r.e->bt_cart1Click(2);
    EXPECT_TRUE(r.e->state(1).statusfade);
    EXPECT_EQ(r.e->state(1).cart, 2);
    r.run(400);
    st = r.e->state(1);
    EXPECT_EQ(st.play, Play::Free);
    EXPECT_EQ(st.cart, 0);
    EXPECT_EQ(st.title, " ");
    EXPECT_EQ(r.e->mark(1, 2), CartMark::None);
    EXPECT_EQ(r.logLines().size(), 1);
}

// Under FADE each fade of a cart takes at most a third of it, so a 5 s cart and a half-second
// station ID between fades of 4 s both reach their level. A fade-out begun late (FADE ticked in a
// cart's last second, MIX off) ends with the file, and the next cart follows within a tick.
TEST(ChannelEngine, FadesTakeAtMostAThirdOfACartAndALateFadeEndsWithTheFile)
{
    const auto at = [](int ms) { return static_cast<size_t>(ms) * 441 / 10 * 2; }; // stereo samples
    {
        Rig r;
        r.g.cfg_fade = true;
        r.g.timefadein = 4000;
        r.g.timefadeout = 4000;
        r.g.time_mix = 4000;
        r.cart(1, 5000);
        r.cart(2, 500);
        r.cart(3, 5000);
        r.e->setAuto(true);
        r.e->bt_cart1Click(1);
        r.run(5500); // cart 1 on channel 1 from 0 s, the ID on channel 2 from 5 s
        const std::vector<float> one = r.audio->takeCaptured(1);
        const std::vector<float> two = r.audio->takeCaptured(2);
        EXPECT_LT(peak(one, 0, at(1000)), 0.35f);                    // still fading in
        EXPECT_GT(peak(one, at(1700), at(3300)), 0.49f);             // at its level over its middle third
        EXPECT_LT(peak(one, at(4950), at(5000)), 0.02f);             // faded out by its end
        EXPECT_GT(peak(two, at(5000 + 170), at(5000 + 330)), 0.49f); // the ID at its level too
        EXPECT_LT(peak(two, at(5000), at(5000 + 60)), 0.2f);         // after a fade-in
        EXPECT_TRUE(r.e->isPlaying(1));                              // cart 3 follows the ID
        EXPECT_EQ(r.logLines().size(), 2);
    }
    {
        Rig r;
        r.g.timefadein = 0;
        r.g.timefadeout = 4000;
        r.g.time_mix = 1000;
        r.cart(1, 6000);
        r.cart(2, 3000);
        r.e->setAuto(true);
        r.e->bt_cart1Click(1);
        r.run(5000);
        r.g.cfg_fade = true; // ticked a second before the end
        r.run(1500);
        const std::vector<float> one = r.audio->takeCaptured(1);
        const std::vector<float> two = r.audio->takeCaptured(2);
        EXPECT_GT(peak(one, at(4900), at(5000)), 0.49f);
        EXPECT_LT(peak(one, at(5950), at(6000)), 0.03f); // faded to its end, not cut
        // Cart 1's last sound and cart 2's first one: no more than a tick apart.
        size_t last = 0, first = two.size();
        for (size_t i = 0; i < one.size(); i += 2)
            if (std::fabs(one[i]) > 0.001f)
                last = i;
        for (size_t i = 0; i < two.size() && first == two.size(); i += 2)
            if (std::fabs(two[i]) > 0.001f)
                first = i;
        ASSERT_LT(first, two.size());
        EXPECT_LE(first, last + at(50));
        EXPECT_GT(peak(two, first, first + at(500)), 0.49f);
    }
}

TEST(ChannelEngine, AFailedStartIsQuotedByItsStepChannelAndCode)
{
    using F = PlayResult::Failed;
    EXPECT_TRUE(PlayResult{}.ok());
    EXPECT_EQ(PlayResult{}.text(), "");
    EXPECT_FALSE((PlayResult{F::Sync, 1, 5}.ok()));
    EXPECT_EQ((PlayResult{F::Sync, 1, 5}.text()), "lsync1[5] Invalid handle");
    EXPECT_EQ((PlayResult{F::Play, 2, 3}.text()), "play2[3] The output device cannot be started-");
    EXPECT_EQ((PlayResult{F::Play, 3, 14}.text()), "play3[14] The device is already initialised-");
}
