#pragma once
// What the automatic sequence should do, worked out on paper: the order and the times at which
// carts start, and the order of their play-log lines; and a recorder of what the engine really
// starts. Shared by the sequence tests and the day-long run in bench/.
#include <QString>
#include <cstdint>
#include <functional>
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
    int slot = 0;    // 0: a time announcement
    int channel = 0; // 0: a time announcement
    std::int64_t start = 0;
    std::int64_t end = 0; // the tick that takes the end
};

enum class Kind { Audio, Time, Video };

// One filled slot of the page. `length` is what the engine measures (its rules count with it;
// a video's: how long it plays); `heard`, when not -1, how long the file really sounds, which is
// when a cart that is not faded ends.
struct Item {
    int slot = 0;
    std::int64_t length = 0;
    Kind kind = Kind::Audio;
    std::int64_t heard = -1;
};

// The spoken time: the hour file, then, at the next tick of its monitor, the minute file; the
// next cart starts at the tick that takes the minute file's end.
struct Announcement {
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t endsAt(std::int64_t s) const
    {
        const std::int64_t h = nextTick(s + hour);
        return minute > 0 ? nextTick(h + minute) : h;
    }
};

// The sequence from a start at time `at` on firstChannel over the filled slots `items` (page
// order, going round): the next cart starts at the first tick at or after the mix point where
// the mix applies, else at the tick that takes the previous cart's end; on the other channel
// when that is free, else on the same one. Videos are neither mixed into nor mixed out of.
// A time cart is told in the place of a cart (at the mix point or the end of the cart before);
// a run of time carts is told once; the cart after it starts at the announcement's end on the
// channel of the cart before when that is free, else on the other, else on the first to end.
inline std::vector<Play> expectedSequence(const std::vector<Item> &items, const pages::MixTimes &t,
                                          std::int64_t at, std::int64_t until, int firstChannel = 1,
                                          size_t maxPlays = SIZE_MAX, const Announcement &told = {})
{
    std::vector<Play> out;
    std::int64_t freeAt[3] = {0, 0, 0};
    int channel = firstChannel;
    int before = firstChannel; // the channel of the cart before a time cart
    std::int64_t s = at;
    const size_t n = items.size();
    for (size_t i = 0; s < until && out.size() < maxPlays;) {
        const Item &it = items[i % n];
        if (it.kind == Kind::Time) {
            const std::int64_t e = told.endsAt(s);
            out.push_back({0, 0, s, e});
            size_t j = i + 1;
            while (j < i + n && items[j % n].kind == Kind::Time)
                ++j;
            if (j == i + n)
                break; // nothing but time carts
            const int other = before == 1 ? 2 : 1;
            if (freeAt[before] <= e) {
                channel = before;
                s = e;
            } else if (freeAt[other] <= e) {
                channel = other;
                s = e;
            } else {
                channel = freeAt[before] <= freeAt[other] ? before : other;
                s = freeAt[channel];
            }
            i = j;
            continue;
        }
        const std::int64_t d = it.length;
        const bool video = it.kind == Kind::Video;
        const bool fades = !video && t.fade && d > t.timeFadeOut;
        const std::int64_t sounds = it.heard >= 0 ? it.heard : d;
        const std::int64_t end =
            fades ? nextTick(s + d - t.timeFadeOut) + t.timeFadeOut : nextTick(s + sounds);
        out.push_back({it.slot, channel, s, end});
        freeAt[channel] = end;
        const Item &following = items[(i + 1) % n];
        const bool mixes = n > 1 && !video && following.kind != Kind::Video;
        const std::int64_t mix = mixes ? pages::mixPointMs(d, t) : -1;
        const std::int64_t next = mix >= 0 ? std::min(nextTick(s + mix), end) : end;
        const int other = channel == 1 ? 2 : 1;
        before = channel;
        if (following.kind == Kind::Time) {
            // its channel is chosen when the announcement ends
        } else if (next < end) {
            channel = other; // mixed in: cued there once the tail before had gone
        } else {
            // At one tick channel 1 is taken before channel 2: a tail on channel 2 that ends at
            // the tick of channel 1's end is still there, and the next cart stays on channel 1.
            const bool otherFree = freeAt[other] < end || (freeAt[other] == end && other == 1);
            if (otherFree)
                channel = other;
        }
        s = next;
        ++i;
    }
    return out;
}

// The same over a page of audio carts alone.
inline std::vector<Play> expectedPlays(const std::vector<int> &order,
                                       const std::vector<std::int64_t> &lengths, const pages::MixTimes &t,
                                       std::int64_t at, std::int64_t until, int firstChannel = 1,
                                       size_t maxPlays = SIZE_MAX,
                                       const std::vector<std::int64_t> &heard = {})
{
    std::vector<Item> items;
    for (size_t i = 0; i < order.size(); ++i)
        items.push_back({order[i], lengths[i], Kind::Audio, heard.empty() ? -1 : heard[i]});
    return expectedSequence(items, t, at, until, firstChannel, maxPlays);
}

// The starts the engine really makes, seen after every tick: carts, videos, and, when told how
// to see one, time announcements.
class StartRecorder
{
public:
    explicit StartRecorder(playout::ChannelEngine &e) : e_(e) {}
    std::vector<Play> plays;
    std::function<bool()> announcing;
    void observe(std::int64_t now)
    {
        for (int k = 1; k <= 2; ++k) {
            const audio::StreamId s = e_.stream(k);
            if (s != 0 && s != last_[k] && e_.isPlaying(k)) {
                last_[k] = s;
                plays.push_back({e_.channel(k).cart, k, now, 0});
            }
            const bool video =
                e_.videoChannel() == k && e_.runState().estado_video == e_.channel(k).twin.videoPlaying;
            if (video && !video_[k])
                plays.push_back({e_.channel(k).cart, k, now, 0});
            video_[k] = video;
        }
        const bool told = announcing && announcing();
        if (told && !told_)
            plays.push_back({0, 0, now, 0});
        told_ = told;
    }
    // A start made before the first tick (the operator's click at time `now`).
    void observeNow(std::int64_t now) { observe(now); }

private:
    playout::ChannelEngine &e_;
    audio::StreamId last_[3] = {0, 0, 0};
    bool video_[3] = {false, false, false};
    bool told_ = false;
};

} // namespace seqmodel
