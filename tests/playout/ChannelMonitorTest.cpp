/*
 * Table-driven tests pin down decideMonitorTick and decideSequence, which take a MonitorSnapshot
 * of one channel and return what the monitor should do on this tick. Each case starts from the
 * playing() snapshot, overrides a few fields and checks the outcome: the step, the fade-out,
 * pre-loading and starting the other channel, stall detection, the position bar and remaining-time
 * display, and how often finish times refresh. No engine runs; the finish-time test feeds
 * finishTick back between calls, as a caller would.
 */
#include <gtest/gtest.h>

#include "playout/ChannelMonitor.h"

using namespace playout;

namespace
{

// A cart of 60 s at mix time 5 s and fade-out time 3 s, playing, nothing else on.
MonitorSnapshot playing(std::int64_t remain)
{
    MonitorSnapshot s;
    s.playing = true;
    s.dur = 60000;
    // ms is the elapsed time, so remain = dur - ms; for example, remain 5000 gives ms 55000.
    s.ms = s.dur - remain;
    s.pos = s.ms * 176;
    // pos differs from oldPos, so the position has moved since the last tick and the snapshot
    // never counts as stalled unless a test sets oldPos = pos.
    s.oldPos = s.pos - 1000;
    s.timeMix = 5000;
    s.timeFadeOut = 3000;
    s.isHead = true;
    return s;
}

// Free leaves otherHasCart and otherCued both false, Cued sets both, and Playing sets only
// otherHasCart.
enum Other { Free, Cued, Playing };

// One row per case: the inputs are the four switches, the time left, the other channel's state and
// an optional length, and the last three fields are the expected decisions.
struct RuleCase {
    const char *name;
    bool autoOn, mixOn, fadeOn, fading;
    std::int64_t remain;
    Other other;
    std::int64_t dur; // 0 = the default 60 s
    bool preload, fadeOut, startOther;
};

} // namespace

// With a 3 s fade time the fade starts at 3000 ms left, or in the last third on a cart of 3000 ms
// (1000 ms left). A mix start needs auto, mix, a cued other channel, no more than 5000 ms left and
// dur above 5000. A pre-load needs auto, a free other channel and at least 5000 ms played.
TEST(MonitorDecision, FadeMixAndPreloadTable)
{
    const RuleCase cases[] = {
        // name                         auto   mix    fade   fading remain other    dur   pre    fade   other
        {"fade at its time", false, false, true, false, 3000, Free, 0, false, true, false},
        {"fade 1 ms early", false, false, true, false, 3001, Free, 0, false, false, false},
        {"no second fade", false, false, true, true, 0, Free, 0, false, false, false},
        {"a short cart fades its last third", false, false, true, false, 1000, Free, 3000, false, true,
         false},
        {"not before its last third", false, false, true, false, 1001, Free, 3000, false, false, false},
        {"fade off", false, false, false, false, 0, Free, 0, false, false, false},
        {"no mix start without auto", false, true, false, false, 5000, Cued, 0, false, false, false},
        {"preload after the mix time", true, false, false, false, 40000, Free, 0, true, false, false},
        {"no preload before it", true, false, false, false, 60000 - 4999, Free, 0, false, false, false},
        {"no preload over a cart", true, false, false, false, 40000, Playing, 0, false, false, false},
        {"auto without mix never starts", true, false, false, false, 0, Cued, 0, false, false, false},
        {"mix start at mix time", true, true, false, false, 5000, Cued, 0, false, false, true},
        {"mix start 1 ms early", true, true, false, false, 5001, Cued, 0, false, false, false},
        {"mix start needs a cued stream", true, true, false, false, 5000, Playing, 0, false, false, false},
        {"mix start needs dur > mix time", true, true, false, false, 5000, Cued, 5000, false, false, false},
        {"preload then start in one tick", true, true, false, false, 5000, Free, 0, true, false, true},
        {"fade+mix: start before fade", true, true, true, false, 5000, Cued, 0, false, false, true},
        {"fade+mix: both at fade time", true, true, true, false, 3000, Cued, 0, false, true, true},
        {"fade+mix: short cart nothing", true, true, true, false, 3000, Cued, 3000, false, false, false},
        {"fade+mix: start while fading", true, true, true, true, 2000, Cued, 0, false, false, true},
        {"fade+mix: fading, dur = mix", true, true, true, true, 2000, Cued, 5000, false, false, false},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        MonitorSnapshot s = playing(c.remain);
        // A nonzero dur keeps the same remain but recomputes ms; for dur 3000 and remain 1000, ms
        // is 2000.
        if (c.dur) {
            s.dur = c.dur;
            s.ms = c.dur - c.remain;
        }
        s.autoOn = c.autoOn;
        s.mixOn = c.mixOn;
        s.fadeOn = c.fadeOn;
        s.fading = c.fading;
        s.otherHasCart = c.other != Free;
        s.otherCued = c.other == Cued;
        // In every row the cart is still running, so the step stays Monitor and only the three
        // flags vary.
        const MonitorDecision d = decideMonitorTick(s);
        EXPECT_EQ(d.step, MonitorStep::Monitor);
        EXPECT_EQ(d.preloadOther, c.preload);
        EXPECT_EQ(d.startFadeOut, c.fadeOut);
        EXPECT_EQ(d.startOther, c.startOther);
    }
}

// Besides the head cart, the preloadDone and mixStarted flags allow each action once per play, and
// loop disables both.
TEST(MonitorDecision, OnlyTheCartThatStartedLastIsFollowedAndOnlyOnce)
{
    struct Case {
        const char *name;
        bool isHead, preloadDone, mixStarted, loop;
        Other other;
        std::int64_t dur, remain;
        bool preload, startOther;
    } cases[] = {
        // name                                   head   pre    mixed  loop   other  dur    remain  pre other
        {"the latest cart pre-loads and mixes", true, false, false, false, Free, 60000, 5000, true, true},
        {"a tail does neither", false, false, false, false, Free, 60000, 5000, false, false},
        {"a tail does not start a cued cart", false, false, false, false, Cued, 60000, 5000, false, false},
        {"pre-load once: not after an eject", true, true, false, false, Free, 60000, 5000, false, false},
        {"a cued cart still mixes in", true, true, false, false, Cued, 60000, 5000, false, true},
        {"mix start once: not after a pause", true, true, true, false, Cued, 60000, 4000, false, false},
        {"repeat: no pre-load", true, false, false, true, Free, 60000, 40000, false, false},
        {"repeat: no mix start", true, true, false, true, Cued, 60000, 5000, false, false},
        // 8 s at a 5 s mix time: cued and started once it has run 5 s, when 3 s are left
        {"short of twice the mix time: not at 3 s", true, false, false, false, Free, 8000, 5050, false,
         false},
        {"short of twice the mix time: at 5 s", true, false, false, false, Free, 8000, 3000, true, true},
        {"shorter than the mix time: never", true, false, false, false, Cued, 4000, 100, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MonitorSnapshot s = playing(c.remain);
        // These rows set dur and remain explicitly, so for dur 8000 and remain 3000, ms is 5000.
        s.dur = c.dur;
        s.ms = c.dur - c.remain;
        // Auto and mix are on in every row, so only the flags under test change the result.
        s.autoOn = s.mixOn = true;
        s.isHead = c.isHead;
        s.preloadDone = c.preloadDone;
        s.mixStarted = c.mixStarted;
        s.loop = c.loop;
        s.otherHasCart = c.other != Free;
        s.otherCued = c.other == Cued;
        const MonitorDecision d = decideMonitorTick(s);
        EXPECT_EQ(d.preloadOther, c.preload);
        EXPECT_EQ(d.startOther, c.startOther);
        // decideSequence must reach the same pre-load and start decisions as the monitor tick for
        // the same snapshot.
        const SequenceDecision q = decideSequence(s); // what the end of a tail asks
        EXPECT_EQ(q.preloadOther, c.preload);
        EXPECT_EQ(q.startOther, c.startOther);
    }
}

// The step follows this order: the channel's own playing video outranks a stale end flag, a stop
// request outranks a loop, and a pause yields Idle.
TEST(MonitorDecision, EndsLoopsAndVideoTable)
{
    struct Case {
        const char *name;
        bool endFlag, loop, stopRequested, paused;
        VideoView video;
        MonitorStep step;
    } cases[] = {
        {"natural end", true, false, false, false, VideoView::None, MonitorStep::EndOfPlay},
        {"loop restarts", true, true, false, false, VideoView::None, MonitorStep::RestartLoop},
        {"operator stop ends a loop", true, true, true, false, VideoView::None, MonitorStep::EndOfPlay},
        // the other channel's video holds neither an end nor a loop here
        {"end beside the other's video", true, false, false, false, VideoView::OtherInHand,
         MonitorStep::EndOfPlay},
        {"loop beside the other's video", true, true, false, false, VideoView::OtherInHand,
         MonitorStep::RestartLoop},
        {"own video: a stale end flag is not its end", true, false, false, false, VideoView::OwnPlaying,
         MonitorStep::Idle},
        {"own video ended", false, false, false, false, VideoView::OwnEnded, MonitorStep::VideoEnded},
        {"own video plays", false, false, false, false, VideoView::OwnPlaying, MonitorStep::Idle},
        {"paused", false, false, false, true, VideoView::None, MonitorStep::Idle},
        {"running", false, false, false, false, VideoView::None, MonitorStep::Monitor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MonitorSnapshot s = playing(30000);
        s.endFlag = c.endFlag;
        s.loop = c.loop;
        s.stopRequested = c.stopRequested;
        s.paused = c.paused;
        // A paused snapshot is also not playing, matching how the cases are built.
        s.playing = !c.paused;
        s.video = c.video;
        EXPECT_EQ(decideMonitorTick(s).step, c.step);
    }
}

// A stall needs a position that has not moved since the last tick, frozenMs of at least kStallMs,
// and playing set.
TEST(MonitorDecision, StallAndDisplay)
{
    MonitorSnapshot s = playing(30000);
    // Setting oldPos equal to pos freezes the position, so only frozenMs and playing decide the
    // stall.
    s.oldPos = s.pos;
    s.frozenMs = kStallMs - 50; // a busy machine held the audio back for a few ticks: no end
    EXPECT_FALSE(decideMonitorTick(s).stalled);
    s.frozenMs = kStallMs;
    EXPECT_TRUE(decideMonitorTick(s).stalled);
    s.playing = false; // a stalled engine state (starved), not "playing": no end
    EXPECT_FALSE(decideMonitorTick(s).stalled);
    // A fresh snapshot restores a moving position and 30000 ms left of 60000.
    s = playing(30000);
    MonitorDecision d = decideMonitorTick(s);
    EXPECT_FALSE(d.stalled);
    // The returned oldPos is the current pos, ready to be passed in on the next tick.
    EXPECT_EQ(d.oldPos, s.pos);
    // The bar is ms * 100 / dur: 30000 * 100 / 60000 = 50.
    EXPECT_EQ(d.positionBar, 50);
    EXPECT_TRUE(d.showRemain);
    EXPECT_EQ(d.remainMs, 30000);

    s.dur = 0; // a cart stored with length 0: bar at 0, remaining label left alone
    d = decideMonitorTick(s);
    EXPECT_EQ(d.positionBar, 0);
    EXPECT_FALSE(d.showRemain);
    // ms is 30000 against a dur of 1000, so the bar is clamped at 100 rather than 3000.
    s.dur = 1000; // played past its stored length
    EXPECT_EQ(decideMonitorTick(s).positionBar, 100);
}

// Also while the channel's video plays: its finish times go on from the video's own time.
TEST(MonitorDecision, FinishTimesEveryFifteenthTickOfTheDrivingChannel)
{
    // The cadence is checked both for a cart and for the channel's own playing video.
    for (const VideoView video : {VideoView::None, VideoView::OwnPlaying}) {
        SCOPED_TRACE(video == VideoView::None ? "a cart" : "a video");
        MonitorSnapshot s = playing(30000);
        s.video = video;
        s.autoOn = true;
        s.otherHasCart = true;
        s.channelPageShown = true;
        s.drivesFinishTimes = true;
        int refreshes = 0;
        // Over 45 ticks with finishTick carried forward, a refresh every fifteenth tick gives
        // exactly 3.
        for (int i = 0; i < 45; ++i) {
            const MonitorDecision d = decideMonitorTick(s);
            refreshes += d.refreshFinishTimes;
            s.finishTick = d.finishTick;
        }
        EXPECT_EQ(refreshes, 3);
        s.drivesFinishTimes = false;
        // 14 would otherwise be just before a refresh, yet a channel that does not drive the
        // finish times never refreshes them.
        s.finishTick = 14;
        EXPECT_FALSE(decideMonitorTick(s).refreshFinishTimes);
    }
}
