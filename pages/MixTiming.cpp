/*
 * Computes where a mixed cart's successor starts: 60000 ms with mix time 5000 gives 55000.
 */
#include "MixTiming.h"

#include <algorithm>

namespace pages
{

std::int64_t mixPointMs(std::int64_t dur, const MixTimes &t)
{
    if (!t.mix || dur <= t.timeMix || (t.fade && dur <= t.timeFadeOut))
        return -1;
    return std::max(dur - t.timeMix, t.timeMix);
}

} // namespace pages
