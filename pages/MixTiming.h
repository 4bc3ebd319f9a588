#pragma once
// Where, with MIX and AUTO, the next cart of a sequence starts under the one that plays. The
// channel monitors start it there and the finish-time column counts with it, so both hold the
// same overlap.
#include <cstdint>

namespace pages
{

struct MixTimes {
    bool mix = false;  // MIX1+2
    bool fade = false; // FADE
    std::int64_t timeMix = 0;
    std::int64_t timeFadeOut = 0;
};

// Milliseconds into a cart of length dur at which the next cart starts; -1 when this cart is
// not mixed and the next one follows its end. The next cart is cued once the playing one has run
// for the mix time (so an earlier cart's tail is over), and it starts when no more than the mix
// time is left: at max(dur - mix time, mix time). A cart no longer than the mix time (with FADE:
// the fade-out time either) is not mixed.
std::int64_t mixPointMs(std::int64_t dur, const MixTimes &t);

// How long the next cart overlaps this one (0 when it follows the end).
inline std::int64_t mixOverlapMs(std::int64_t dur, const MixTimes &t)
{
    const std::int64_t p = mixPointMs(dur, t);
    return p < 0 ? 0 : dur - p;
}

} // namespace pages
