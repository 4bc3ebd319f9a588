#pragma once
// What the automatic sequence should do, worked out on paper: the order and the times at which
// carts start, and the order of their play-log lines; and a recorder of what the engine really
// starts. Shared by the sequence tests and the day-long run in bench/.
#include <QString>
#include <cstdint>
#include <vector>

#include "pages/MixTiming.h"
#include "playout/ChannelEngine.h"

namespace seqmodel
{

inline constexpr std::int64_t kTick = 50;

inline std::int64_t nextTick(std::int64_t t)
{
    return (t + kTick - 1) / kTick * kTick;
}

struct Play {
    int slot = 0;
    int channel = 0;
    std::int64_t start = 0;
    std::int64_t end = 0; // the tick that takes the end
};

// The sequence from a start at time `at` on firstChannel over the filled slots `order` (page order,
// going round) with their lengths: the next cart starts at the first tick at or after the mix
// point where the mix applies, else at the tick that takes the previous cart's end; on the other
// channel when that is free, else on the same one.
// `lengths` are the lengths the engine measures (its rules count with them); `heard`, when
// given, how long each file really sounds, which is when a cart that is not faded ends.
inline std::vector<Play> expectedPlays(const std::vector<int> &order,
                                       const std::vector<std::int64_t> &lengths, const pages::MixTimes &t,
                                       std::int64_t at, std::int64_t until, int firstChannel = 1,
                                       size_t maxPlays = SIZE_MAX,
                                       const std::vector<std::int64_t> &heard = {})
{
    std::vector<Play> out;
    std::int64_t freeAt[3] = {0, 0, 0};
    int channel = firstChannel;
    std::int64_t s = at;
    for (size_t i = 0; s < until && out.size() < maxPlays; ++i) {
        const size_t idx = i % order.size();
        const std::int64_t d = lengths[idx];
        const bool fades = t.fade && d > t.timeFadeOut;
        const std::int64_t sounds = heard.empty() ? d : heard[idx];
        const std::int64_t end =
            fades ? nextTick(s + d - t.timeFadeOut) + t.timeFadeOut : nextTick(s + sounds);
        out.push_back({order[idx], channel, s, end});
        freeAt[channel] = end;
        const bool another = order.size() > 1;
        const std::int64_t mix = another ? pages::mixPointMs(d, t) : -1;
        const std::int64_t next = mix >= 0 ? std::min(nextTick(s + mix), end) : end;
        const int other = channel == 1 ? 2 : 1;
        if (next < end) {
            channel = other; // mixed in: cued there once the tail before had gone
        } else {
            // At one tick channel 1 is taken before channel 2: a tail on channel 2 that ends at
            // the tick of channel 1's end is still there, and the next cart stays on channel 1.
            const bool otherFree = freeAt[other] < end || (freeAt[other] == end && other == 1);
            if (otherFree)
                channel = other;
        }
        s = next;
    }
    return out;
}

// The starts the engine really makes, seen after every tick.
class StartRecorder
{
public:
    explicit StartRecorder(playout::ChannelEngine &e) : e_(e) {}
    std::vector<Play> plays;
    void observe(std::int64_t now)
    {
        for (int k = 1; k <= 2; ++k) {
            const audio::StreamId s = e_.stream(k);
            if (s != 0 && s != last_[k] && e_.isPlaying(k)) {
                last_[k] = s;
                plays.push_back({e_.channel(k).cart, k, now, 0});
            }
        }
    }
    // A start made before the first tick (the operator's click at time `now`).
    void observeNow(std::int64_t now) { observe(now); }

private:
    playout::ChannelEngine &e_;
    audio::StreamId last_[3] = {0, 0, 0};
};

} // namespace seqmodel
