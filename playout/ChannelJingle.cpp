// The channel engine's channel 3 (jingles) after its start: what the jingle player reads, its
// stop, and what its monitor sees at each look.
#include "playout/ChannelEngine.h"

#include <algorithm>

#include "playout/ChannelMonitor.h"

namespace playout
{

ChannelEngine::JingleState ChannelEngine::jingle() const
{
    JingleState j;
    j.stream = g_.stream3;
    j.dur = g_.dur3;
    if (j.stream != 0) {
        const audio::Activity a = audio_.activity(j.stream);
        j.playing = a == audio::Activity::Playing || a == audio::Activity::Stalled;
    }
    j.ended = ch3_.fimplay3->fimplay.load();
    j.inicio3 = ch3_.inicio3;
    j.local3 = ch3_.local3;
    return j;
}

void ChannelEngine::stopJingle()
{
    ch3_.fimplay3->watched.store(0);
    ch3_.fimplay3->fimplay.store(false);
    if (g_.stream3 != 0) {
        audio_.stop(g_.stream3);
        audio_.freeStream(g_.stream3);
    }
    g_.stream3 = 0;
    ch3_.sync_canal3 = 0;
}

ChannelEngine::JingleTick ChannelEngine::watchJingle(qint64 frozenMs)
{
    JingleTick t;
    if (ch3_.fimplay3->fimplay.load()) {
        if (g_.stream3 != 0) {
            if (ch3_.sync_canal3 != 0)
                audio_.removeSync(g_.stream3, ch3_.sync_canal3);
            ch3_.sync_canal3 = 0;
            t.step = JingleTick::Step::Ended;
        }
        ch3_.fimplay3->fimplay.store(false);
        return t;
    }
    const HSTREAM s = g_.stream3;
    if (s == 0)
        return t;
    const audio::Activity a = audio_.activity(s);
    if (a == audio::Activity::Paused) {
        t.step = JingleTick::Step::Paused;
        return t;
    }
    t.step = JingleTick::Step::Shown;
    t.fader = AudioGetVol(s, cfg_.dev_canal3);
    const std::int64_t pos = audio_.position(s);
    const double secs = audio_.toSeconds(s, pos);
    const std::int64_t elapsed = secs > 0 ? static_cast<std::int64_t>(secs * 1000.0) : 0;
    // A jingle measured at 0 ms shows an empty bar instead of dividing by its length.
    t.progress =
        g_.dur3 > 0 ? static_cast<int>(std::clamp<std::int64_t>(elapsed * 100 / g_.dur3, 0, 100)) : 0;
    const bool playing = a == audio::Activity::Playing;
    t.moved = pos != ch3_.oldpos3 || !playing;
    if (pos == ch3_.oldpos3 && !playing) {
        ch3_.fimplay3->fimplay.store(true); // stopped without its notice: ends at the next tick
    } else if (pos == ch3_.oldpos3 && frozenMs >= kStallMs) {
        // Playing but frozen, as on an output that was unplugged: ended like the main channels.
        ch3_.fimplay3->fimplay.store(true);
    } else {
        ch3_.oldpos3 = pos;
    }
    return t;
}

} // namespace playout
