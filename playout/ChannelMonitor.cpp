#include "ChannelMonitor.h"

#include <algorithm>
#include <cmath>

namespace playout
{

MonitorDecision decideMonitorTick(const MonitorSnapshot &s)
{
    MonitorDecision d;
    d.finishTick = s.finishTick;
    d.oldPos = s.oldPos;

    // An end is acted on only while no video is in hand; otherwise it waits, flag kept.
    if (s.endFlag && s.video == VideoView::None) {
        d.step = (s.loop && !s.stopRequested) ? MonitorStep::RestartLoop : MonitorStep::EndOfPlay;
        return d;
    }
    if (s.video == VideoView::OwnEnded) {
        d.step = MonitorStep::VideoEnded;
        return d;
    }
    if (s.video == VideoView::OwnPlaying || s.paused) {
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

    const bool fadeDue = s.fadeOn && !s.fading && s.dur > s.timeFadeOut && remain <= s.timeFadeOut;
    if (s.autoOn) {
        if (s.channelPageShown && s.drivesFinishTimes) {
            d.finishTick = s.finishTick + 1;
            if (d.finishTick >= 15) {
                d.finishTick = 0;
                d.refreshFinishTimes = true;
            }
        }
        d.preloadOther = !s.otherHasCart && s.ms >= s.timeMix && !s.preloadBlocked;
        if (s.mixOn) {
            // A pre-load of this very tick leaves the other channel cued when it succeeds;
            // the tick checks that before it starts the other channel.
            const bool cued = s.otherCued || d.preloadOther;
            if (s.fadeOn && !s.fading) {
                if (s.dur > s.timeFadeOut)
                    d.startOther = remain <= s.timeMix && cued;
            } else {
                d.startOther = cued && s.dur > s.timeMix && remain <= s.timeMix;
            }
        }
    }
    d.startFadeOut = fadeDue;

    if (s.pos == s.oldPos && s.playing && s.frozenMs >= kStallMs)
        d.stalled = true;
    else
        d.oldPos = s.pos;
    return d;
}

} // namespace playout
