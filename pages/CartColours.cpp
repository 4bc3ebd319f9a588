/*
 * Implements the cart colour rules: an HSV test for colours reserved to the channels, a sweep that
 * blanks such colours in a page table, the stepped design greys, and the colour lookup for each
 * scheme. Colours are packed with red in the low byte and blue in the high byte, both when
 * isReservedColour unpacks them and when schemeColour builds them from the palettes.
 */
#include "CartColours.h"

#include "PageTable.h"

#include <algorithm>
#include <cmath>

namespace pages
{

namespace
{

struct Rgb {
    int r, g, b;
};

// Palettes A, B and C, one entry per slot in slot order (down the columns).
constexpr Rgb kPalettes[3][24] = {
    {{170, 230, 255}, {117, 214, 255}, {66, 199, 255},  {21, 185, 255},  {0, 164, 234},   {0, 122, 174},
     {0, 88, 125},    {0, 60, 85},     {170, 230, 255}, {117, 214, 255}, {66, 199, 255},  {21, 185, 255},
     {0, 164, 234},   {0, 122, 174},   {0, 88, 125},    {0, 60, 85},     {170, 230, 255}, {117, 214, 255},
     {66, 199, 255},  {21, 185, 255},  {0, 164, 234},   {0, 122, 174},   {0, 88, 125},    {0, 60, 85}},
    {{170, 230, 255}, {117, 214, 255}, {66, 199, 255},  {21, 185, 255},  {0, 164, 234},   {0, 122, 174},
     {0, 88, 125},    {0, 60, 85},     {226, 250, 233}, {197, 243, 210}, {155, 236, 180}, {84, 222, 125},
     {45, 215, 96},   {34, 176, 77},   {24, 126, 55},   {18, 92, 40},    {255, 218, 193}, {255, 191, 149},
     {255, 167, 108}, {255, 138, 60},  {255, 107, 9},   {221, 88, 0},    {159, 64, 0},    {113, 45, 0}},
    {{170, 230, 255}, {197, 243, 210}, {255, 167, 108}, {21, 185, 255},  {45, 215, 96},   {221, 88, 0},
     {0, 88, 125},    {18, 92, 40},    {226, 250, 233}, {255, 191, 149}, {66, 199, 255},  {84, 222, 125},
     {255, 107, 9},   {0, 122, 174},   {24, 126, 55},   {113, 45, 0},    {255, 218, 193}, {117, 214, 255},
     {155, 236, 180}, {255, 138, 60},  {0, 164, 234},   {34, 176, 77},   {159, 64, 0},    {0, 60, 85}},
};

} // namespace

bool isReservedColour(platform::TColor c)
{
    if (c < 0 || c > 0xFFFFFF)
        return false; // system colours follow the desktop's theme
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double value = hi / 255.0;
    // When hi equals lo, saturation is 0 and the function returns just below, so the hue divisions
    // never divide by zero.
    const double saturation = hi == 0 ? 0.0 : double(hi - lo) / hi;
    if (value < 0.6 || saturation < 0.6)
        return false;
    double hue; // degrees, 0 red, 60 yellow
    // Example: 0x327EFA is r 250, g 126, b 50, giving saturation 0.8, value 0.98 and hue
    // 60*(126-50)/200 = 22.8. That lies outside both bands, so the pick highlight stays free.
    // 0x00FFFF gives hue 60 and is reserved.
    if (hi == r)
        hue = 60.0 * double(g - b) / (hi - lo);
    else if (hi == g)
        hue = 60.0 * (2.0 + double(b - r) / (hi - lo));
    else
        hue = 60.0 * (4.0 + double(r - g) / (hi - lo));
    // Reds with blue above green come out negative; for example, -10 becomes 350, which lies
    // inside the upper red band.
    if (hue < 0)
        hue += 360.0;
    constexpr double kBand = 15.0;
    return hue <= kBand || hue >= 360.0 - kBand || std::abs(hue - 60.0) <= kBand;
}

void dropReservedColours(PageTable &t)
{
    for (int n = 1; n <= PageTable::kCarts; ++n) {
        const std::optional<platform::TColor> c = platform::colorFromText(t.cell(n, PageTable::ColColour));
        // Cells whose text yields no colour are left as they are.
        if (c && isReservedColour(*c))
            t.setCell(n, PageTable::ColColour, QString());
    }
}

platform::TColor designGrey(int slot)
{
    // Slots run down columns of 8, so slot 9 starts the top row again. Slot 8 gives 0xEBEBEB -
    // 7*0x101010 = 0x7B7B7B.
    const int row = (slot - 1) % 8;
    return 0xEBEBEB - row * 0x101010;
}

platform::TColor schemeColour(int px, int slot, platform::TColor designColour, platform::TColor colorCart)
{
    switch (px) {
    case 0:
        return designColour;
    case 1:
    case 2:
    case 3: {
        // slot must be 1 to 24, because it indexes the 24-entry palette directly. Example: palette
        // 1, slot 1 {170, 230, 255} packs to 0xFFE6AA.
        const Rgb &c = kPalettes[px - 1][slot - 1];
        return c.r + 256 * c.g + 65536 * c.b;
    }
    default:
        // Any px outside 0 to 3, negatives included, falls back to the configured cart colour.
        return colorCart;
    }
}

} // namespace pages
