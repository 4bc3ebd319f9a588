/*
 * Pins the duration-to-text formats. DurtoStr and LongTimeToStr round only above half a second,
 * while ms_to_hhmmss keeps whole seconds and a sign.
 */
#include <gtest/gtest.h>

#include "pages/TimeFormats.h"

using namespace pages;

TEST(TimeFormats, DurtoStrRoundsOnlyAboveHalfASecond)
{
    // Exactly 1500 ms stays 00:01 while 1501 ms becomes 00:02. Hours appear from 3600000 ms on and
    // may run past two digits.
    const std::pair<qint64, const char *> cases[] = {
        {0, "00:00"},          {1500, "00:01"},    {1501, "00:02"},
        {59999, "01:00"},      {3599500, "59:59"}, {3600000, "01:00:00"},
        {3723000, "01:02:03"}, {183245, "03:03"},  {360000000, "100:00:00"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(DurtoStr(ms), QString::fromLatin1(text)) << ms;
}

TEST(TimeFormats, MsToHhmmssCutsTheMilliseconds)
{
    // 999 gives 00:00:00 but 999.6 gives 00:00:01. -400, which is zero seconds, prints with no
    // minus sign.
    const std::pair<double, const char *> cases[] = {
        {0, "00:00:00"},      {999, "00:00:00"},          {999.6, "00:00:01"},  {3725999, "01:02:05"},
        {300000, "00:05:00"}, {360000000.0, "100:00:00"}, {-1500, "-00:00:01"}, {-400, "00:00:00"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(ms_to_hhmmss(ms), QString::fromLatin1(text)) << ms;
}

TEST(TimeFormats, LongTimeToStrShowsMinutesAndSecondsOnly)
{
    const std::pair<qint64, const char *> cases[] = {
        {500, "00:00"}, {501, "00:01"}, {125500, "02:05"}, {125501, "02:06"}, {6000000, "100:00"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(LongTimeToStr(ms), QString::fromLatin1(text)) << ms;
}
