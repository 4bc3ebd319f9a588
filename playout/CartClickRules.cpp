#include "CartClickRules.h"

namespace playout
{

namespace
{

// A channel resumes a yellow cart only when it holds that cart of the page on screen.
bool holdsLoaded(const CartClickTarget &t, int k, int n)
{
    return t.hasStream(k) && !t.isPlaying(k) && t.channelCart(k) == n && t.channelPage(k) == t.pageShown();
}

bool holdsPlaying(const CartClickTarget &t, int k, int n)
{
    return t.isPlaying(k) && t.cartCanal(k) == n && t.channelPage(k) == t.pageShown();
}

// One channel busy, the other free: where the clicked cart goes.
void toFreeChannel(CartClickTarget &t, int busy, int n)
{
    const int free = busy == 1 ? 2 : 1;
    if (t.mixOn()) {
        if (t.stopAndPlayOn() && t.videoChannel() == busy)
            t.endNow(busy); // a video has no fade: it closes at once
        else if (t.stopAndPlayOn() && t.fadeOn() && !t.isFading(busy) && t.isPlaying(busy))
            t.fadeOut(busy);
        t.setCartCanal(free, n);
        t.openPlay(free, n);
        return;
    }
    if (t.stopAndPlayOn()) {
        // Only a playing channel fades: a paused, stopped or cued one would never end, and the
        // clicked cart would wait for it for ever. It ends at once instead.
        // A video has no fade either: it closes at once.
        const bool endsAtOnce =
            t.fadeOn() && ((t.hasStream(busy) && !t.isPlaying(busy)) || t.videoChannel() == busy);
        if (endsAtOnce)
            t.endNow(busy);
        else
            t.stop(busy);
        t.setCartCanal(free, n);
        if (t.fadeOn() && !endsAtOnce)
            t.cue(free); // starts when the fade of the other channel ends
        else
            t.openPlay(free, n);
        return;
    }
    t.setCartCanal(free, n);
    t.cue(free);
}

} // namespace

void cartClick(CartClickTarget &t, int n)
{
    if (t.cartEmpty(n))
        return;
    if (t.isTimeCart(n)) {
        if (!t.hasTimeFolder())
            return;
        if (!t.hasStream(2))
            t.setCartCanal(2, n); // the sequence goes on after this cart once the time is told
        t.startTimeAnnouncement();
        return;
    }

    if (t.mark(n) == CartMark::Cued) {
        if (holdsLoaded(t, 1, n))
            t.play(1);
        else if (holdsLoaded(t, 2, n))
            t.play(2);
        return;
    }
    // The video cart stops its channel, also when its video has just ended and the monitor has
    // not yet taken the end: the click must never start it again.
    const int v = t.videoChannel();
    if (v != 0 && t.channelCart(v) == n && t.channelPage(v) == t.pageShown()) {
        t.closeVideo(v);
        return;
    }
    if (t.showsPicture(n)) {
        t.closePicture();
        return;
    }
    for (int k = 1; k <= 2; ++k) {
        if (holdsPlaying(t, k, n)) {
            // A cart no longer marked red was already stopped and is fading out.
            if (t.mark(t.cartCanal(k)) == CartMark::Playing)
                t.stopPlayingCart(k);
            return;
        }
    }

    const bool busy1 = t.channelCart(1) != 0;
    const bool busy2 = t.channelCart(2) != 0;
    if (!busy1 && !busy2) {
        t.setCartCanal(1, n);
        t.openPlay(1, n);
    } else if (busy1 && !busy2) {
        toFreeChannel(t, 1, n);
    } else if (!busy1 && busy2) {
        toFreeChannel(t, 2, n);
    } else {
        t.showBothBusy(t.cartCanal(2));
    }
}

} // namespace playout
