#include <gtest/gtest.h>

#include "pages/CartColours.h"

using namespace pages;

TEST(CartColours, SchemesAndReservedColours)
{
    EXPECT_EQ(designGrey(1), 0xEBEBEB);
    EXPECT_EQ(designGrey(17), 0xEBEBEB);
    EXPECT_EQ(designGrey(8), 0x7B7B7B);
    EXPECT_EQ(designGrey(24), 0x7B7B7B);
    // R + 256 G + 65536 B
    EXPECT_EQ(schemeColour(1, 1, 0, 0), 170 + 256 * 230 + 65536 * 255);
    EXPECT_EQ(schemeColour(2, 24, 0, 0), 113 + 256 * 45);
    EXPECT_EQ(schemeColour(3, 13, 0, 0), 255 + 256 * 107 + 65536 * 9);
    EXPECT_EQ(schemeColour(0, 5, 0x123456, 7), 0x123456);
    EXPECT_EQ(schemeColour(4, 5, 0x123456, 7), 7);
    EXPECT_TRUE(isReservedColour(platform::clRed));
    EXPECT_TRUE(isReservedColour(platform::clYellow));
    EXPECT_FALSE(isReservedColour(platform::clLime));
    EXPECT_FALSE(isReservedColour(kPickHighlight));
}
