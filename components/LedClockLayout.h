#pragma once
// Geometry of the LED studio clock's face, kept apart from the widget so the numbers can be
// checked without painting: hour dots, the growing ring of second dots and the slanted
// dot-matrix "HH:MM" text. All rounding is half to even, all "div" truncates toward zero.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>

namespace components
{

enum class TVrHourFormat { hfmt24h, hfmt12h };

struct LedClockParams {
    int width = 200;
    int height = 200;
    int tickWidth = 2; // radius of the hour dots
    int secWidth = 2;  // radius of the second dots
    int ledSize = 3;   // size of a digit dot
    int spacing = 8;   // extra space between digits
    int textOffsetX = 0;
    int textOffsetY = 0;
    int textAngle = 10; // slant of the digits in degrees
    bool hourMarks = true;
    bool secondsIndicator = true;
    TVrHourFormat hourFormat = TVrHourFormat::hfmt24h;
};

struct LedClockLayout {
    QPoint centre;
    int radius = 0;          // circle of the hour dots
    int ringRadius = 0;      // circle of the second dots
    QList<QRect> hourDots;   // bounding squares, empty without hour marks
    QList<QRect> secondDots; // seconds + 1 of them, empty without the ring
    QString text;            // "HH:MM"
    QPoint textOrigin;       // right-hand reference of the first digit, top of its rows
    QList<QRect> textDots;   // bounding boxes of every lit dot of the text
};

// Rows top to bottom of the glyphs '0'..'9' and ':'; bit 0x20 is the leftmost of six columns.
inline constexpr std::array<std::array<std::uint8_t, 9>, 11> kLedGlyphs = {{
    {0x1E, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x1E},
    {0x01, 0x01, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01},
    {0x1E, 0x01, 0x01, 0x01, 0x1E, 0x20, 0x20, 0x20, 0x1E},
    {0x1E, 0x01, 0x01, 0x01, 0x1E, 0x01, 0x01, 0x01, 0x1E},
    {0x21, 0x21, 0x21, 0x21, 0x1E, 0x01, 0x01, 0x01, 0x01},
    {0x1E, 0x20, 0x20, 0x20, 0x1E, 0x01, 0x01, 0x01, 0x1E},
    {0x1E, 0x20, 0x20, 0x20, 0x1E, 0x21, 0x21, 0x21, 0x1E},
    {0x1E, 0x01, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01},
    {0x1E, 0x21, 0x21, 0x21, 0x1E, 0x21, 0x21, 0x21, 0x1E},
    {0x1E, 0x21, 0x21, 0x21, 0x1E, 0x01, 0x01, 0x01, 0x1E},
    {0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00},
}};

// Nearest integer, halves to even.
int roundHalfEven(double v);
// Horizontal shift of a glyph row at `distance` pixels below its top for a slant of `angle`
// degrees; 0 when the arithmetic fails (a right angle, an overflow).
int SlantOffset(int distance, int angle);
// The hour shown: in 12-hour format 13..23 become 1..11, 0 becomes 12 and 12 stays.
int displayHour(int hours, TVrHourFormat format);
// "HH:MM" with leading zeros.
QString clockText(int hours, int minutes, TVrHourFormat format);
// Dots of one glyph with its right-hand reference at (x, y).
QList<QRect> ledGlyphDots(int x, int y, QChar ch, int ledSize, int textAngle);

LedClockLayout layoutLedClock(const LedClockParams &p, int hours, int minutes, int seconds);

// The same parameters with the digits made smaller (dot size, and the spacing with it) until the
// time lies inside the circle it is drawn in, so a short face never draws seconds over the digits.
// Parameters whose text fits already come back unchanged.
LedClockParams fitTextInsideRing(const LedClockParams &p);

} // namespace components
