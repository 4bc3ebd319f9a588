#include <gtest/gtest.h>

#include "components/LedClockLayout.h"

using namespace components;

namespace
{
QPoint centreOf(const QRect &r)
{
    return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}
} // namespace

TEST(LedClockLayout, FaceGeometryMatchesTheDesignSizes)
{
    struct Case {
        int width, height, offsetX;
        QPoint centre;
        int radius, ring;
        QPoint text;
    };
    const Case cases[] = {
        {200, 200, 0, {100, 100}, 78, 72, {52, 84}},
        {457, 156, 10, {228, 78}, 56, 50, {191, 62}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        LedClockParams p;
        p.width = c.width;
        p.height = c.height;
        p.textOffsetX = c.offsetX;
        const LedClockLayout l = layoutLedClock(p, 14, 7, 0);
        EXPECT_EQ(l.centre, c.centre);
        EXPECT_EQ(l.radius, c.radius);
        EXPECT_EQ(l.ringRadius, c.ring);
        EXPECT_EQ(l.textOrigin, c.text);
        EXPECT_EQ(l.text, "14:07");
        // One second dot at 12 o'clock, radius 2.
        ASSERT_EQ(l.secondDots.size(), 1);
        EXPECT_EQ(l.secondDots[0], QRect(c.centre.x() - 2, c.centre.y() - c.ring - 2, 4, 4));
        // Twelve hour dots of radius 2 on the hour circle; the one at 9 o'clock sits exactly left.
        ASSERT_EQ(l.hourDots.size(), 12);
        for (const QRect &d : l.hourDots) {
            EXPECT_EQ(d.size(), QSize(4, 4));
            const QPoint v = centreOf(d) - c.centre;
            EXPECT_NEAR(std::hypot(v.x(), v.y()), c.radius, 1.0);
        }
        EXPECT_EQ(centreOf(l.hourDots[3]), QPoint(c.centre.x() - c.radius, c.centre.y()));
    }
}

TEST(LedClockLayout, RingGrowsOneDotPerSecondClockwiseFromTheTop)
{
    LedClockParams p;
    EXPECT_EQ(layoutLedClock(p, 10, 15, 59).secondDots.size(), 60);
    const LedClockLayout l = layoutLedClock(p, 10, 15, 15);
    ASSERT_EQ(l.secondDots.size(), 16);
    EXPECT_EQ(centreOf(l.secondDots[15]), QPoint(100 + 72, 100)); // 3 o'clock
    p.secondsIndicator = false;
    p.hourMarks = false;
    const LedClockLayout bare = layoutLedClock(p, 10, 15, 15);
    EXPECT_TRUE(bare.secondDots.isEmpty());
    EXPECT_TRUE(bare.hourDots.isEmpty());
}

TEST(LedClockLayout, SlantOffsets)
{
    const int tenDegrees[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(SlantOffset(3 * row, 10), tenDegrees[row]) << "row " << row;
        EXPECT_EQ(SlantOffset(3 * row, -10), -tenDegrees[row]) << "row " << row;
        EXPECT_EQ(SlantOffset(3 * row, 0), 0);
    }
    EXPECT_EQ(SlantOffset(10, 45), 10);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
}

TEST(LedClockLayout, TwelveHourFormat)
{
    struct Case {
        int h, m;
        TVrHourFormat f;
        const char *text;
    };
    const Case cases[] = {
        {13, 5, TVrHourFormat::hfmt12h, "01:05"},  {12, 30, TVrHourFormat::hfmt12h, "12:30"},
        {0, 30, TVrHourFormat::hfmt12h, "12:30"},  {0, 0, TVrHourFormat::hfmt12h, "12:00"},
        {23, 59, TVrHourFormat::hfmt12h, "11:59"}, {1, 0, TVrHourFormat::hfmt12h, "01:00"},
        {13, 5, TVrHourFormat::hfmt24h, "13:05"},  {0, 0, TVrHourFormat::hfmt24h, "00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clockText(c.h, c.m, c.f), QString::fromLatin1(c.text)) << c.h << ":" << c.m;
}

TEST(LedClockLayout, GlyphDotsFollowTheFontTableAndTheSlant)
{
    // '1' is the rightmost column in every row but the middle one.
    const QList<QRect> upright = ledGlyphDots(50, 10, QLatin1Char('1'), 3, 0);
    ASSERT_EQ(upright.size(), 8);
    EXPECT_EQ(upright.first(), QRect(47, 10, 4, 3));
    EXPECT_EQ(upright.last(), QRect(47, 10 + 8 * 4, 4, 3));
    const QList<QRect> slanted = ledGlyphDots(50, 10, QLatin1Char('1'), 3, 10);
    EXPECT_EQ(slanted.last(), QRect(47 - 4, 42, 4, 3)); // the bottom row moves 4 pixels left
    // '0': the top row lights columns 1..4 (0x1E), the next rows the outer two (0x21).
    const QList<QRect> zero = ledGlyphDots(50, 10, QLatin1Char('0'), 3, 0);
    EXPECT_EQ(zero.size(), 4 + 7 * 2 + 4);
    EXPECT_EQ(zero[0], QRect(50 - 3 - 1 * 4, 10, 4, 3));
    EXPECT_EQ(zero[4], QRect(50 - 3, 14, 4, 3));
    EXPECT_EQ(zero[5], QRect(50 - 3 - 5 * 4, 14, 4, 3));
}

TEST(LedClockLayout, ColonSitsMidwayBetweenHoursAndMinutes)
{
    const LedClockLayout l = layoutLedClock(LedClockParams{}, 11, 11, 0);
    // "11:11": four '1's of 8 dots and the colon's two.
    ASSERT_EQ(l.textDots.size(), 4 * 8 + 2);
    // Hours at 52 and 80; the pen moves half a cell to 90 for the colon, drawn at 90 + 10 - 3;
    // the minutes follow at 118 and 146. The colon keeps 5 pixels to either neighbour.
    EXPECT_EQ(l.textDots[8].x(), 80 - 3);                                // second hour digit, top row
    EXPECT_EQ(l.textDots[16], QRect(97 - 3 - 2 * 4 - 2, 84 + 12, 4, 3)); // colon, row 3
    EXPECT_EQ(l.textDots[17], QRect(97 - 3 - 2 * 4 - 2, 84 + 16, 4, 3)); // colon, row 4
    EXPECT_EQ(l.textDots[18].x(), 118 - 3);                              // first minute digit, top row
    EXPECT_EQ(l.textDots[26].x(), 146 - 3);
}

TEST(LedClockLayout, DigitsMoveToTheMiddleAndShrinkOnlyWhereTheRingCannotHoldThem)
{
    struct Case {
        int width, height, offsetX;
        int ledSize, spacing; // what the face draws with
        bool moved;           // off the design's place
    };
    const Case cases[] = {
        {300, 300, 0, 3, 8, false}, // roomy: the design's own digits in their place
        {200, 200, 0, 3, 8, true},  // the first digit would touch the ring at 9 o'clock
        {355, 187, 10, 3, 8, true}, // the main window's smallest size
        {457, 156, 10, 2, 5, true}, // a short, wide face: smaller digits
        {60, 60, 0, 1, 2, true},    // tiny: as small as dots go
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        LedClockParams p;
        p.width = c.width;
        p.height = c.height;
        p.textOffsetX = c.offsetX;
        const LedClockParams q = fitTextInsideRing(p);
        EXPECT_EQ(q.ledSize, c.ledSize);
        EXPECT_EQ(q.spacing, c.spacing);
        EXPECT_EQ(q.textOffsetX != p.textOffsetX, c.moved);
        if (q.ledSize == 1)
            continue; // nothing smaller to draw with
        const LedClockLayout l = layoutLedClock(q, 0, 0, 59);
        for (const QRect &d : l.textDots)
            for (const QPoint corner : {d.topLeft(), d.topRight(), d.bottomLeft(), d.bottomRight()}) {
                const QPoint v = corner - l.centre;
                EXPECT_LT(std::hypot(v.x(), v.y()), l.ringRadius - p.secWidth);
            }
    }
}
