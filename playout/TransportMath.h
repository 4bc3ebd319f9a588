#pragma once
// The arithmetic of the transport strip, in 64 bits: seeking back and forward, the position bar's
// step and click position, its hover text, and the talk-over plan.
#include <QString>
#include <cstdint>
#include <optional>

namespace playout
{

// Back 5 s: to 0 at 5 s or less. Forward 5 s: no upper bound (the engine refuses past the end).
double backTarget(double seconds);
double stepTarget(double seconds);

// The cue window's bar: bytes per pixel, at least the bytes of 0.02 s; nullopt when the stream or
// the bar has no length. A click's position is x times that step (the engine refuses past the end).
std::optional<std::int64_t> barStep(std::int64_t lengthBytes, int barWidth, std::int64_t bytesOf20ms);
inline std::int64_t barPosition(int x, std::int64_t step)
{
    return static_cast<std::int64_t>(x) * step;
}

// The channels' bars: the byte position a click at x on a bar of the given width stands for: the bar spans
// the stream's real length, and the furthest it reaches is the last frame, so a click never seeks past the
// end. nullopt when the stream or the bar has no length (such a click does nothing).
std::optional<std::int64_t> barPosition(int x, int barWidth, std::int64_t lengthBytes);

// "[elapsed -remaining]", the remaining part empty at or after the end.
QString hoverText(std::int64_t ms, std::int64_t dur);

// What pressing TALK does. It turns talk-over on or off whatever plays: while it is on every start
// comes in at the ducked level, so what is heard always matches the button.
struct TalkInput {
    bool on = false;                   // talk-over is on now
    bool open1 = false, open2 = false; // a stream on the channel (playing, paused or cued)
    bool fading1 = false, fading2 = false;
    int fader1 = 100;
    int vol_final = 30;
};
struct TalkPlan {
    std::optional<float> slide1, slide2; // volume targets 0..1
    int vol_final = 30;                  // the ducked level while on
    bool on = false;                     // talk-over state afterwards
};
TalkPlan talkOver(const TalkInput &in);

} // namespace playout
