#pragma once
// What the automatic sequence should do, worked out on paper: the order and the times at which
// carts start, and the order of their play-log lines; and a recorder of what the engine really
// starts. Shared by the sequence tests and the day-long run in bench/.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "pages/MixTiming.h"
#include "playout/Channel.h"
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

enum class Kind { Audio, Time, Video, Picture };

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

// The operator's hand on one play of the sequence under AUTO, between two ticks. Stop and Eject
// mean "not this one": the play ends at `at` (its line with it) and the cart after it follows at
// once, or, while a cart it was mixed in over still plays, at that cart's mix point (once passed:
// at once) or end. Stopping the outgoing cart of a mix ends it alone. Pause holds the play from
// `at` until `resume`: its mix point and end wait with it.
struct Hand {
    enum Kind { None, Stop, Eject, Pause };
    Kind kind = None;
    size_t play = 0; // which play, counted from 0
    std::int64_t at = 0;
    std::int64_t resume = 0;
};

// The sequence from a start at time `at` on firstChannel over the filled slots `items` (page
// order, going round): the next cart starts at the first tick at or after the mix point where
// the mix applies, else at the tick that takes the previous cart's end; on the other channel
// when that is free, else on the same one. A video or picture starts where a cart would (at the
// mix point, so the cart before overlaps it); a video is not mixed out of. A picture takes no
// time: the cart after it starts with it, on its channel; its line ends when the next video or
// picture takes the screen (end 0 while it stays).
// A time cart is told in the place of a cart (at the mix point or the end of the cart before);
// a run of time carts is told once; the cart after it starts at the announcement's end on the
// channel of the cart before when that is free, else on the other, else on the first to end.
// The next cart is cued on the other channel only once the cart there has gone: a mix waits for
// that. Under FADE every cart fades out over at most its last third, ending with its file.
inline std::vector<Play> expectedSequence(const std::vector<Item> &items, const pages::MixTimes &t,
                                          std::int64_t at, std::int64_t until, int firstChannel = 1,
                                          size_t maxPlays = SIZE_MAX, const Announcement &told = {},
                                          const Hand &hand = {})
{
    std::vector<Play> out;
    std::int64_t freeAt[3] = {0, 0, 0};
    std::int64_t mixAtOn[3] = {-1, -1, -1}; // where the last cart of each channel mixes, -1 never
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
        if (it.kind == Kind::Picture) {
            for (Play &p : out) // the picture before gives way
                if (p.end == 0 && p.slot != 0 && p.channel < 0)
                    p.end = s;
            out.push_back({it.slot, -channel, s, 0}); // marked until the end: fixed below
            ++i;
            continue;
        }
        const std::int64_t d = it.length;
        const bool video = it.kind == Kind::Video;
        if (video)
            for (Play &p : out)
                if (p.end == 0 && p.slot != 0 && p.channel < 0)
                    p.end = s;
        const bool fades = !video && t.fade && d > 0;
        const std::int64_t sounds = it.heard >= 0 ? it.heard : d;
        const bool handHere = hand.kind != Hand::None && out.size() == hand.play;
        const bool passedOver = handHere && hand.kind != Hand::Pause;
        const std::int64_t held = handHere && hand.kind == Hand::Pause ? hand.resume - hand.at : 0;
        std::int64_t end = nextTick(s + (fades ? std::min(d, sounds) : sounds)) + held;
        const Item &following = items[(i + 1) % n];
        const bool mixes = n > 1 && !video;
        const std::int64_t mix = mixes ? pages::mixPointMs(d, t) : -1;
        const int other = channel == 1 ? 2 : 1;
        std::int64_t mixAt = mix >= 0 ? nextTick(s + mix) : -1;
        if (mixAt >= 0 && mixAt >= hand.at)
            mixAt += held;
        if (mixAt >= 0)
            mixAt = std::max(mixAt, freeAt[other]);
        std::int64_t next = mixAt >= 0 ? std::min(mixAt, end) : end;
        if (passedOver && hand.at < next) {
            // Stopped before it led on: the cart after it comes now, or after the cart that
            // still plays on the other channel.
            end = hand.at;
            out.push_back({it.slot, channel, s, end});
            freeAt[channel] = end;
            mixAtOn[channel] = -1;
            before = channel;
            if (freeAt[other] > hand.at)
                next = mixAtOn[other] >= 0 ? std::max(hand.at, mixAtOn[other]) : freeAt[other];
            else
                channel = other;
            s = next;
            ++i;
            continue;
        }
        if (passedOver)
            end = hand.at; // the outgoing cart of a mix: it alone ends
        out.push_back({it.slot, channel, s, end});
        freeAt[channel] = end;
        mixAtOn[channel] = mixAt;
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
    for (Play &p : out)
        p.channel = std::abs(p.channel);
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
    StartRecorder(const playout::ChannelEngine &e, const PgState &g) : e_(e), g_(g) {}
    std::vector<Play> plays;
    std::function<bool()> announcing;
    void observe(std::int64_t now)
    {
        const std::optional<playout::ChannelEngine::PictureShown> shown = e_.picture();
        if (shown && shown->serial != pictureSerial_) {
            pictureSerial_ = shown->serial;
            plays.push_back({shown->cart, shown->k, now, 0});
        }
        for (int k = 1; k <= 2; ++k) {
            const audio::StreamId s = e_.state(k).stream;
            if (s != 0 && s != last_[k] && e_.isPlaying(k)) {
                last_[k] = s;
                plays.push_back({e_.state(k).cart, k, now, 0});
            }
            const bool video = e_.videoChannel() == k && g_.estado_video == playout::twinOf(k).videoPlaying;
            if (video && !video_[k])
                plays.push_back({e_.state(k).cart, k, now, 0});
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
    const playout::ChannelEngine &e_;
    const PgState &g_;
    audio::StreamId last_[3] = {0, 0, 0};
    bool video_[3] = {false, false, false};
    bool told_ = false;
    unsigned pictureSerial_ = 0;
};

} // namespace seqmodel
