#pragma once
// Cart colours: the five colour schemes of the Colors button, the design greys, the state
// colours of the number panels and the reserved colours no cart may take.
#include "platform/TColor.h"

namespace pages
{

class PageTable;

inline constexpr platform::TColor kPickHighlight = 0x327EFA; // idle panels while a pick mode is on
inline constexpr int kColourSchemes = 5;

// Red (playing) and yellow (loaded) belong to the channels, and so does every colour an operator
// cannot tell from them at a glance: hue within 15 degrees of pure red or pure yellow with
// saturation and value both at least 0.6 (HSV). Orange (hue 20 to 40, the schemes' oranges and
// the pick highlight among them), pale, greyish and dark shades stay free; system colours too.
bool isReservedColour(platform::TColor c);

// A page's cart colours that are reserved (a number or a colour name) are emptied, so the slot
// shows the default colour as for any colour cell that is not a number: an idle cart must never
// look as if it played, on the page or when its channel gives its colour back.
void dropReservedColours(PageTable &t);

// The design grey of slot 1..24: 0xEBEBEB in the top row, 0x101010 darker per row.
platform::TColor designGrey(int slot);

// Colour of slot 1..24 in scheme px (0 design grey as stored in cor_cart, 1..3 the palettes,
// 4 the configured cart colour).
platform::TColor schemeColour(int px, int slot, platform::TColor designColour, platform::TColor colorCart);

} // namespace pages
