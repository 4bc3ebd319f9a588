#pragma once
// The next-cart rules of the automatic sequence, the pre-load, the cueing and the pointer
// parking, over a view of one page's 24 slots.
#include <functional>

namespace playout
{

inline constexpr int kCartsPerPage = 24;

// What the rules need to know of one slot of one page (slots 1..24).
struct SlotView {
    std::function<bool(int)> filled;   // the slot holds a cart
    std::function<bool(int)> timeCart; // type column "H"
};

// proximo_cart: the cart after n, skipping empty ones unless stopblank is on; n itself when
// no other slot is filled.
int proximo_cart(int n, const SlotView &page, bool stopblank);

// The walk of the automatic sequence after cart `ended` on the other channel: a time cart ends
// it with the time to announce when a time folder is set and is passed silently without one;
// an empty cart ends it; at most one round.
struct SequenceStep {
    int cart = 0;              // the cart to start, 0 = nothing to start
    int lastVisited = 0;       // where the walk stopped (cart_canal of the other channel)
    bool announceTime = false; // stopped at a time cart with a time folder set
};
SequenceStep sequenceWalk(int ended, const SlotView &page, bool stopblank, bool hasTimeFolder);

// Where the pointer goes when a cart of channel 1 ended without AUTO (the cursor on it, not a
// manual stop, not cart 24): the next filled cart, else the one right after the ended cart.
int parkingTarget(int ended, const SlotView &page);

// The next filled cart after `after`, cyclically over the 23 others; 0 when none.
int nextFilledAfter(int after, const SlotView &page);

} // namespace playout
