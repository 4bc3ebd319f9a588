#pragma once
// Cart colours: the five colour schemes of the Colors button, the design greys, the state
// colours of the number panels and the reserved colours no cart may take.
#include "platform/TColor.h"

namespace pages
{

inline constexpr platform::TColor kPickHighlight = 0x327EFA; // idle panels while a pick mode is on
inline constexpr int kColourSchemes = 5;

// Red (playing) and yellow (loaded) belong to the channels.
inline constexpr bool isReservedColour(platform::TColor c)
{
    return c == platform::clRed || c == platform::clYellow;
}

// The design grey of slot 1..24: 0xEBEBEB in the top row, 0x101010 darker per row.
platform::TColor designGrey(int slot);

// Colour of slot 1..24 in scheme px (0 design grey as stored in cor_cart, 1..3 the palettes,
// 4 the configured cart colour).
platform::TColor schemeColour(int px, int slot, platform::TColor designColour, platform::TColor colorCart);

} // namespace pages
