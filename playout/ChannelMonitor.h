#pragma once
// What one 50 ms tick of a main channel's monitor has to do, decided from a snapshot of the
// channel, so the rules can be checked without an engine or a window. The tick (Channel) reads
// the snapshot, asks here, and carries the decision out.
#include <cstdint>

namespace playout
{

// The video hand-over as one channel sees it ("0" none, "1"/"2" playing, "3"/"4" ended).
enum class VideoView { None, OwnPlaying, OwnEnded, OtherInHand };

struct MonitorSnapshot {
    // end flag set by the engine's notice, the stall rule or a fade's slide end
    bool endFlag = false;
    bool loop = false;
    // the operator stopped or faded the channel: its end must not restart a loop
    bool stopRequested = false;
    VideoView video = VideoView::None;
    bool paused = false;  // activity is paused
    bool playing = false; // activity is playing (not stalled, not stopped)
    std::int64_t pos = 0; // byte position now
    std::int64_t oldPos = -1;
    std::int64_t frozenMs = 0; // how long the position has stood still while playing
    std::int64_t ms = 0;       // elapsed milliseconds at pos
    std::int64_t dur = 0;      // the cart's length in ms (stored or measured)
    bool autoOn = false;
    bool mixOn = false;
    bool fadeOn = false;
    bool fading = false; // statusfade
    std::int64_t timeMix = 0;
    std::int64_t timeFadeOut = 0;
    bool otherHasCart = false; // canal[other].cart != 0
    bool otherCued = false;    // the other channel holds a cued cart that has never played
    bool timeNext = false;     // the pre-load met a time cart: its announcement is what comes next
    // The sequence goes on only after the cart that started last (the other channel may still
    // play the tail of the cart before it).
    bool isHead = false;
    bool preloadDone = false;       // this cart has had its pre-load (tried, cued, or cued and ejected)
    bool mixStarted = false;        // this cart has started the next one
    bool channelPageShown = false;  // the page on screen is the one this cart came from
    bool drivesFinishTimes = false; // calculando_timefinished[k]
    int finishTick = 0;             // T1_conta_50ms
};

// A stream that reports playing but whose position stood still this long has stalled. More than
// one tick: a busy machine can hold the audio thread back past a tick, and that is no reason to
// end a playing cart.
inline constexpr std::int64_t kStallMs = 250;

enum class MonitorStep {
    RestartLoop, // end with repeat on: position 0 and play again
    EndOfPlay,   // end with no repeat: free and continue the sequence
    VideoEnded,  // this channel's video ended: end of play
    Idle,        // own video playing or the stream is paused: nothing but re-arming (and a
                 // video's finish times)
    Monitor,     // the stream runs: display and the rules below
};

struct MonitorDecision {
    MonitorStep step = MonitorStep::Idle;
    // Monitor only:
    int positionBar = 0;     // 0..100
    bool showRemain = false; // remaining label is refreshed only while ms < dur
    std::int64_t remainMs = 0;
    bool refreshFinishTimes = false;
    int finishTick = 0;        // counter after this tick
    bool preloadOther = false; // cue the next cart on the other channel
    bool startFadeOut = false;
    bool startOther = false;  // inicia_prox on the other channel
    bool stalled = false;     // raise the end flag for the next tick
    std::int64_t oldPos = -1; // oldpos after this tick
};

MonitorDecision decideMonitorTick(const MonitorSnapshot &s);

// The sequence's part of a tick: the pre-load of the next cart on the other channel and its mix
// start. Also asked when the other channel's tail ends, so neither channel's tick order matters.
struct SequenceDecision {
    bool preloadOther = false;
    bool startOther = false;
};
SequenceDecision decideSequence(const MonitorSnapshot &s);

} // namespace playout
