#include "ChannelMonitor.h"

#include <algorithm>
#include <cmath>

#include "pages/MixTiming.h"

namespace playout
{

SequenceDecision decideSequence(const MonitorSnapshot &s)
{
    SequenceDecision q;
    // A repeating cart is not followed: it loops until repeat goes off.
    if (!s.autoOn || !s.isHead || s.loop)
        return q;
    q.preloadOther = !s.otherHasCart && !s.preloadDone && s.ms >= s.timeMix;
    if (s.mixOn && !s.mixStarted) {
        // A pre-load of this very tick leaves the other channel cued when it succeeds; the
        // engine checks that before it starts the other channel.
        const bool cued = s.otherCued || s.timeNext || q.preloadOther;
        const std::int64_t at = pages::mixPointMs(s.dur, {true, s.fadeOn, s.timeMix, s.timeFadeOut});
        q.startOther = cued && at >= 0 && s.ms >= at;
    }
    return q;
}

// The finish-time column is refreshed every 15th tick.
static void countFinishTick(const MonitorSnapshot &s, MonitorDecision &d)
{
    d.finishTick = s.finishTick + 1;
    if (d.finishTick >= 15) {
        d.finishTick = 0;
        d.refreshFinishTimes = true;
    }
}

MonitorDecision decideMonitorTick(const MonitorSnapshot &s)
{
    MonitorDecision d;
    d.finishTick = s.finishTick;
    d.oldPos = s.oldPos;

    // A channel's own video is watched through the video's state alone; the other channel's
    // video holds nothing here: an audio cart beside it ends, and is followed, as ever.
    if (s.video == VideoView::OwnEnded) {
        d.step = MonitorStep::VideoEnded;
        return d;
    }
    if (s.video == VideoView::OwnPlaying) {
        d.step = MonitorStep::Idle;
        // The finish times go on from the video's own time, as from a cart's.
        if (s.autoOn && s.channelPageShown && s.drivesFinishTimes)
            countFinishTick(s, d);
        return d;
    }
    if (s.endFlag) {
        d.step = (s.loop && !s.stopRequested) ? MonitorStep::RestartLoop : MonitorStep::EndOfPlay;
        return d;
    }
    if (s.paused) {
        d.step = MonitorStep::Idle;
        return d;
    }

    d.step = MonitorStep::Monitor;
    if (s.dur > 0) {
        const double bar = std::round(static_cast<double>(s.ms) * 100.0 / static_cast<double>(s.dur));
        d.positionBar = static_cast<int>(std::clamp(bar, 0.0, 100.0));
    }
    const std::int64_t remain = s.dur - s.ms;
    d.showRemain = s.ms < s.dur;
    d.remainMs = remain;

    // A repeating cart runs on through its loop point: no fade-out at the end of each pass. The
    // fade-out takes at most the last third of the cart.
    const std::int64_t fadeOut = std::min(s.timeFadeOut, s.dur / 3);
    const bool fadeDue = s.fadeOn && !s.fading && !s.loop && s.dur > 0 && remain <= fadeOut;
    if (s.autoOn) {
        if (s.channelPageShown && s.drivesFinishTimes)
            countFinishTick(s, d);
        const SequenceDecision q = decideSequence(s);
        d.preloadOther = q.preloadOther;
        d.startOther = q.startOther;
    }
    d.startFadeOut = fadeDue;

    if (s.pos == s.oldPos && s.playing && s.frozenMs >= kStallMs)
        d.stalled = true;
    else
        d.oldPos = s.pos;
    return d;
}

} // namespace playout
