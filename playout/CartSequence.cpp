#include "CartSequence.h"

namespace playout
{

namespace
{
int following(int i)
{
    return i >= kCartsPerPage ? 1 : i + 1;
}
} // namespace

int proximo_cart(int n, const SlotView &page, bool stopblank)
{
    int i = following(n);
    if (stopblank || page.filled(i))
        return i;
    for (int k = 1; k < kCartsPerPage - 1; ++k) {
        i = following(i);
        if (i == n)
            break;
        if (page.filled(i))
            return i;
    }
    return n;
}

SequenceStep sequenceWalk(int ended, const SlotView &page, bool stopblank, bool hasTimeFolder)
{
    SequenceStep r;
    int c = proximo_cart(ended, page, stopblank);
    // One round: a page of time carts without a time folder must not spin for ever.
    for (int steps = 0; steps < kCartsPerPage; ++steps) {
        r.lastVisited = c;
        if (!page.filled(c))
            return r;
        if (!page.timeCart(c)) {
            r.cart = c;
            return r;
        }
        if (hasTimeFolder) {
            // The announcement ends the walk; its own end starts the next cart.
            r.announceTime = true;
            return r;
        }
        c = proximo_cart(c, page, stopblank);
    }
    return r;
}

int parkingTarget(int ended, const SlotView &page)
{
    int c = ended;
    while (c < kCartsPerPage) {
        ++c;
        if (page.filled(c))
            return c;
    }
    return ended + 1;
}

int nextFilledAfter(int after, const SlotView &page)
{
    int i = after;
    for (int k = 0; k < kCartsPerPage - 1; ++k) {
        i = following(i);
        if (page.filled(i))
            return i;
    }
    return 0;
}

} // namespace playout
