#pragma once
// Stored colours on screen: system colours take the palette's colour that plays their part.
#include <QColor>
#include <QPalette>

#include "platform/TColor.h"

namespace platform
{

// System colours resolve through the palette (clBtnFace -> QPalette::Button ...).
QColor toQColor(TColor c, const QPalette &palette);
QColor toQColor(TColor c); // the application's palette
TColor fromQColor(const QColor &c);
// RGB value of a colour with system colours resolved (what a pixel would show).
TColor resolveColor(TColor c);

} // namespace platform
