// The channel engine's walk under AUTO: the pre-load of what follows, NEXT, the time carts, over
// the pure CartSequence.
#include "playout/ChannelEngine.h"

#include "playout/CartClickRules.h"
#include "playout/ChannelEngineHelpers.h"

namespace playout
{

SlotView ChannelEngine::slotView(int page) const
{
    return {[this, page](int n) { return !deck_.row(page, n).empty(); },
            [this, page](int n) { return deck_.row(page, n).isTimeCart(); }};
}

void ChannelEngine::preload(int k)
{
    Channel &c = ch(k);
    // Once per outgoing cart: a failure is reported once, an ejected NEXT cart stays ejected.
    c.preloadDone = true;
    c.timeNext = 0;
    c.screenNext = 0;
    preloadAfter(k, sequenceAfter(k), 0);
}

void ChannelEngine::preloadAfter(int k, int after, int firstFailed)
{
    Channel &c = ch(k);
    const int o = other(k);
    const SlotView view = slotView(c.pagina);
    for (int tries = 0; tries < kCartsPerPage; ++tries) {
        const int next = playout::proximo_cart(after, view, cfg_.cfg_stopblank);
        cartCanal(o) = next;
        if (next == cartCanal(k) || next == firstFailed)
            return;
        const CartRow row = deck_.row(c.pagina, next);
        if (row.isTimeCart() && !cfg_.pasta_time.isEmpty()) {
            c.timeNext = next; // told at the mix point, in the place of a cued cart
            return;
        }
        if (!row.isTimeCart() && !row.file.isEmpty() && isScreenFile(row.path())) {
            c.screenNext = next; // never cued: started at the mix point
            c.screenAfter = after;
            return;
        }
        openedFor_ = PendingOpen{};
        openedFor_.by = OpenedBy::Preload;
        openedFor_.from = k;
        openedFor_.firstFailed = firstFailed;
        const bool cued = carrega_nextplay(o, c.pagina);
        openedFor_ = PendingOpen{};
        if (cued)
            return;
        // A cart that cannot open is passed over, so the mix still finds the next one cued.
        if (firstFailed == 0)
            firstFailed = next;
        after = cartCanal(o);
    }
}

bool ChannelEngine::freshCue(int k) const
{
    return stream(k) != 0 && ch(k).nextplay && !ch(k).everStarted && !isPlaying(k);
}

void ChannelEngine::followSequence(int k, bool preloadOther, bool startOther)
{
    Channel &c = ch(k);
    const int o = other(k);
    if (preloadOther)
        preload(k);
    if (!startOther)
        return;
    if (c.timeNext != 0) {
        const int slot = c.timeNext;
        c.timeNext = 0;
        c.mixStarted = true;
        announceTime(slot, c.pagina, k);
    } else if (c.screenNext != 0) {
        c.screenNext = 0;
        if (ch(o).cart == 0) { // else the end of this cart goes on with it
            c.mixStarted = true;
            startNext(o, c.screenAfter, c.pagina, true, k);
        }
    } else if (freshCue(o)) {
        c.mixStarted = true;
        bt_playClick(o);
    }
}

void ChannelEngine::announceTime(int slot, int page, int from)
{
    timeStep_ = TimeStep::Telling;
    afterTime_ = slot;
    afterTimePage_ = page;
    afterTimeFrom_ = from;
    head_ = 0; // a tail that ends now goes on with nothing: the announcement's end does
    if (hooks.timeAnnouncement)
        hooks.timeAnnouncement();
    else
        timeAnnounced();
}

void ChannelEngine::timeAnnounced()
{
    if (timeStep_ != TimeStep::Telling) {
        // The Clock button or a clicked time cart: AUTO goes on after the cart channel 2 points
        // at, only while nothing is on the channels.
        if (auto_ && timeStep_ == TimeStep::None && ch(1).cart == 0 && ch(2).cart == 0)
            startNext(1, cartCanal(2), deck_.pageShown(), false, 1);
        return;
    }
    timeStep_ = TimeStep::None;
    if (!auto_ || head_ != 0)
        return; // the sequence was stopped, or a cart the operator started leads it now
    // The channel that is free, not the one still playing a tail (the cart before's own when
    // both are); both busy: the first to end.
    const int from = afterTimeFrom_;
    const int to = ch(from).cart == 0 ? from : ch(other(from)).cart == 0 ? other(from) : 0;
    if (to == 0) {
        timeStep_ = TimeStep::Waiting;
        return;
    }
    startNext(to, afterTime_, afterTimePage_, false, to);
}

void ChannelEngine::startNext(int to, int after, int page, bool tellTime, int from, int firstFailed)
{
    // The walk works on the cart's own page, shown or not: the page on screen stays as it is.
    const SlotView view = slotView(page);
    int at = after;
    for (int tries = 0; tries < kCartsPerPage; ++tries) {
        const SequenceStep step =
            sequenceWalk(at, view, cfg_.cfg_stopblank, tellTime && !cfg_.pasta_time.isEmpty());
        cartCanal(to) = step.lastVisited;
        if (step.announceTime) {
            announceTime(step.lastVisited, page, from);
            break;
        }
        if (step.cart == 0 || step.cart == firstFailed)
            break;
        deck_.focusCart(page, step.cart);
        deck_.setPanelColour(page, step.cart, platform::clRed);
        openedFor_ = PendingOpen{};
        openedFor_.by = OpenedBy::Sequence;
        openedFor_.tellTime = tellTime;
        openedFor_.from = from;
        openedFor_.firstFailed = firstFailed;
        AudioOpenPlay(to, page, step.cart);
        openedFor_ = PendingOpen{};
        if (ch(to).cart != 0)
            break;
        // Passed over: its message is out, and AUTO goes on with the cart after it.
        if (firstFailed == 0)
            firstFailed = step.cart;
        at = step.cart;
    }
}

int ChannelEngine::sequenceAfter(int k) const
{
    return ch(k).seqAfter != 0 ? ch(k).seqAfter : cartCanal(k);
}

void ChannelEngine::passOver(int k)
{
    const int o = other(k);
    Channel &oc = ch(o);
    if (head_ == k && isPlaying(o)) {
        // The cart that still plays leads again, and the cart after the one passed over follows
        // it at its mix point or end.
        head_ = o;
        oc.seqAfter = sequenceAfter(k);
        oc.preloadDone = oc.mixStarted = false;
        oc.timeNext = 0;
    }
    stopNow(k);
}

void ChannelEngine::inicia_prox_canal(int k)
{
    // The other channel fades out at the operator's hand: what follows it starts now, under the
    // fade, cued or not, so the air never dips between them.
    const int o = other(k);
    if (freshCue(k) && (auto_ || cfg_.cfg_stop_and_play)) {
        bt_playClick(k);
        return;
    }
    if (!auto_ || head_ != o || ch(k).cart != 0)
        return; // a paused or held cart here waits for Play; a tail that ends starts nothing
    ch(o).mixStarted = true;
    startNext(k, sequenceAfter(o), ch(o).pagina, true, o);
}

} // namespace playout
