/*
 * Checks the cart colour helpers: the design greys, the fixed colours of the numbered schemes, and
 * which colours isReservedColour sets apart as red, yellow or colours close to them. Every scheme
 * colour and design grey must stay unreserved.
 */
#include <gtest/gtest.h>

#include "pages/CartColours.h"

using namespace pages;

TEST(CartColours, SchemesAndReservedColours)
{
    // Slots 17 and 24 give the same greys as slots 1 and 8.
    EXPECT_EQ(designGrey(1), 0xEBEBEB);
    EXPECT_EQ(designGrey(17), 0xEBEBEB);
    EXPECT_EQ(designGrey(8), 0x7B7B7B);
    EXPECT_EQ(designGrey(24), 0x7B7B7B);
    // R + 256 G + 65536 B
    EXPECT_EQ(schemeColour(1, 1, 0, 0), 170 + 256 * 230 + 65536 * 255);
    EXPECT_EQ(schemeColour(2, 24, 0, 0), 113 + 256 * 45);
    EXPECT_EQ(schemeColour(3, 13, 0, 0), 255 + 256 * 107 + 65536 * 9);
    // For slot 5, schemes 0 and 4 return the third and the fourth argument instead of a fixed
    // colour.
    EXPECT_EQ(schemeColour(0, 5, 0x123456, 7), 0x123456);
    EXPECT_EQ(schemeColour(4, 5, 0x123456, 7), 7);
}

// R + 256 G + 65536 B, as TColor stores it.
constexpr platform::TColor rgb(int r, int g, int b)
{
    // Red sits in the low byte: rgb(255, 0, 0) is 255, and rgb(0, 0, 1) is 65536.
    return r + 256 * g + 65536 * b;
}

TEST(CartColours, RedYellowAndWhatLooksLikeThemAreReserved)
{
    const struct {
        platform::TColor c;
        bool reserved;
    } cases[] = {
        {platform::clRed, true},      {platform::clYellow, true},  {rgb(0xFE, 0, 0), true},
        {rgb(250, 0, 0), true},       {rgb(250, 250, 0), true},    {rgb(255, 60, 0), true},   // hue 14
        {rgb(255, 0, 50), true},      {rgb(255, 215, 0), true},    {rgb(200, 230, 20), true}, // hue 69
        {rgb(160, 0, 0), true},       {rgb(255, 100, 100), true},  {platform::clLime, false},
        {kPickHighlight, false},      {rgb(255, 128, 0), false},   {rgb(255, 180, 0), false}, // oranges
        {rgb(255, 110, 0), false},    {rgb(128, 0, 0), false},     {rgb(128, 128, 0), false}, // dark
        {rgb(255, 140, 140), false},  {rgb(255, 255, 150), false}, {platform::clWhite, false},
        {platform::clBtnFace, false}, {rgb(255, 0, 150), false},   {rgb(150, 255, 0), false},
    };
    // A failing case prints its colour in hex, so it can be matched to the rgb values in the
    // table.
    for (const auto &k : cases)
        EXPECT_EQ(isReservedColour(k.c), k.reserved) << std::hex << k.c;
    // Every colour of the schemes and the design greys stays free.
    for (int px = 0; px < kColourSchemes; ++px)
        for (int slot = 1; slot <= 24; ++slot)
            EXPECT_FALSE(isReservedColour(schemeColour(px, slot, designGrey(slot), platform::clBtnFace)))
                << px << " " << slot;
}
