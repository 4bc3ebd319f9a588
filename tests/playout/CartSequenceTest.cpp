#include <gtest/gtest.h>

#include <set>

#include "playout/CartSequence.h"

using namespace playout;

namespace
{
SlotView page(std::set<int> filled, std::set<int> timeCarts = {})
{
    for (int t : timeCarts)
        filled.insert(t);
    return {[filled](int n) { return filled.count(n) > 0; },
            [timeCarts](int n) { return timeCarts.count(n) > 0; }};
}
} // namespace

TEST(CartSequence, NextCart)
{
    struct Case {
        const char *name;
        std::set<int> filled;
        int n;
        bool stopblank;
        int expected;
    } cases[] = {
        {"next filled", {1, 2, 3}, 1, false, 2},
        {"skips empty", {1, 4}, 1, false, 4},
        {"stopblank takes the empty one", {1, 4}, 1, true, 2},
        {"wraps after 24", {2, 24}, 24, false, 2},
        {"24 and beyond restart at 1", {1}, 30, true, 1},
        {"wraps over the end", {3, 20}, 20, false, 3},
        {"only itself filled", {7}, 7, false, 7},
        {"empty page gives n", {}, 7, false, 7},
        {"only itself, stopblank", {7}, 7, true, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proximo_cart(c.n, page(c.filled), c.stopblank), c.expected);
    }
}

TEST(CartSequence, Walk)
{
    // 1, 2, (empty), 4 without stopblank: 2 → 4 → 1
    SequenceStep s = sequenceWalk(2, page({1, 2, 4}), false, false);
    EXPECT_EQ(s.cart, 4);
    s = sequenceWalk(4, page({1, 2, 4}), false, false);
    EXPECT_EQ(s.cart, 1);
    // stopblank halts at the empty cart
    s = sequenceWalk(2, page({1, 2, 4}), true, false);
    EXPECT_EQ(s.cart, 0);
    EXPECT_EQ(s.lastVisited, 3);
    // a time cart ends the walk with the announcement (its end starts cart 3); without a time
    // folder it is passed silently
    s = sequenceWalk(1, page({1, 3}, {2}), false, true);
    EXPECT_EQ(s.cart, 0);
    EXPECT_EQ(s.lastVisited, 2);
    EXPECT_TRUE(s.announceTime);
    s = sequenceWalk(1, page({1, 3}, {2}), false, false);
    EXPECT_EQ(s.cart, 3);
    EXPECT_FALSE(s.announceTime);
    // the only filled cart starts again
    EXPECT_EQ(sequenceWalk(9, page({9}), false, false).cart, 9);
    // a page of time carts without a time folder ends after one round
    std::set<int> all;
    for (int i = 1; i <= 24; ++i)
        all.insert(i);
    s = sequenceWalk(1, page({}, all), false, false);
    EXPECT_EQ(s.cart, 0);
    EXPECT_FALSE(s.announceTime);
}

TEST(CartSequence, ParkingTargetAndNextFilled)
{
    EXPECT_EQ(parkingTarget(7, page({7, 10})), 10);
    EXPECT_EQ(parkingTarget(7, page({7})), 8);
    EXPECT_EQ(parkingTarget(23, page({23, 24})), 24);
    EXPECT_EQ(parkingTarget(23, page({23})), 24);

    EXPECT_EQ(nextFilledAfter(2, page({1, 2, 5})), 5);
    EXPECT_EQ(nextFilledAfter(5, page({1, 2, 5})), 1);
    EXPECT_EQ(nextFilledAfter(5, page({5})), 0);
    EXPECT_EQ(nextFilledAfter(5, page({})), 0);
}
