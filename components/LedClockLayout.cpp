#include "LedClockLayout.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace components
{

int roundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v)); // default rounding mode: halves to even
}

int SlantOffset(int distance, int angle)
{
    // The angle in radians is held in single precision before the tangent, as the digits were
    // designed with; that decides which rows move at the rounding edges.
    const float rad = static_cast<float>(angle * std::numbers::pi / 180.0);
    const double v = std::tan(static_cast<double>(rad)) * distance;
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<int>::max() / 2)
        return 0;
    return roundHalfEven(v);
}

int displayHour(int hours, TVrHourFormat format)
{
    if (format != TVrHourFormat::hfmt12h)
        return hours;
    if (hours == 0)
        return 12; // half past midnight is 12:30 on a 12-hour clock, never 00:30
    return hours > 12 ? hours - 12 : hours;
}

QString clockText(int hours, int minutes, TVrHourFormat format)
{
    return QStringLiteral("%1:%2")
        .arg(displayHour(hours, format), 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

QList<QRect> ledGlyphDots(int x, int y, QChar ch, int ledSize, int textAngle)
{
    QList<QRect> dots;
    const int index = ch.unicode() - '0';
    if (index < 0 || index >= int(kLedGlyphs.size()))
        return dots;
    const int L = ledSize;
    for (int i = 0; i < 9; ++i) {
        const int e = SlantOffset(L * i, textAngle);
        const std::uint8_t row = kLedGlyphs[index][i];
        for (int j = 0; j < 6; ++j)
            if (row & (1u << j))
                dots.append(QRect(x - L - j * (L + 1) - e, y + i * (L + 1), L + 1, L));
    }
    return dots;
}

namespace
{

QPoint onCircle(QPoint c, double theta, int radius)
{
    return {c.x() - roundHalfEven(std::cos(theta) * radius), c.y() - roundHalfEven(std::sin(theta) * radius)};
}

QRect square(QPoint c, int r)
{
    return QRect(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

} // namespace

LedClockLayout layoutLedClock(const LedClockParams &p, int hours, int minutes, int seconds)
{
    constexpr double pi = std::numbers::pi;
    LedClockLayout out;
    const int cx = p.width / 2, cy = p.height / 2;
    out.centre = {cx, cy};
    out.radius = std::min(cx, cy) - 10 - 2 * p.tickWidth - 4 * p.secWidth;

    if (p.hourMarks)
        for (int i = 0; i < 12; ++i)
            out.hourDots.append(square(onCircle(out.centre, (i + 9) * 2 * pi / 12, out.radius), p.tickWidth));

    // Text: five cells of (spacing + w - 1) centred, the first digit referenced at its right.
    const int L = p.ledSize;
    const int w = 5 * (L + 1);
    int x = (p.width - 5 * (p.spacing + w - 1)) / 2 + w + p.textOffsetX;
    const int y = (p.height - 8 * (L + 1)) / 2 + p.textOffsetY;
    out.text = clockText(hours, minutes, p.hourFormat);
    out.textOrigin = {x, y};
    for (qsizetype n = 0; n < out.text.size(); ++n) {
        const QChar ch = out.text[n];
        if (ch == QLatin1Char(':'))
            out.textDots += ledGlyphDots(x + w / 2 - L, y, ch, L, p.textAngle);
        else
            out.textDots += ledGlyphDots(x, y, ch, L, p.textAngle);
        if (n + 1 < out.text.size())
            x += out.text[n + 1] == QLatin1Char(':') ? w / 2 : p.spacing + w;
    }

    out.ringRadius = out.radius - p.tickWidth - 2 * p.secWidth;
    if (p.secondsIndicator)
        for (int k = 0; k <= seconds; ++k)
            out.secondDots.append(
                square(onCircle(out.centre, (k + 15) * 2 * pi / 60, out.ringRadius), p.secWidth));
    return out;
}

LedClockParams fitTextInsideRing(const LedClockParams &p)
{
    // Every glyph is as wide as "0" and the ring is widest at its middle row: "00:00" at 59 seconds
    // is the worst case.
    const auto textOf = [](const LedClockParams &q) { return layoutLedClock(q, 0, 0, 59); };
    const auto fits = [&](const LedClockParams &q) {
        const LedClockLayout l = textOf(q);
        const int edge = q.secondsIndicator ? l.ringRadius - q.secWidth : l.radius - q.tickWidth;
        for (const QRect &d : l.textDots)
            for (const QPoint corner : {d.topLeft(), d.topRight(), d.bottomLeft(), d.bottomRight()}) {
                const QPoint v = corner - l.centre;
                if (std::hypot(v.x(), v.y()) >= edge)
                    return false;
            }
        return true;
    };
    const auto centred = [&](LedClockParams q) {
        const LedClockLayout l = textOf(q);
        QRect box;
        for (const QRect &d : l.textDots)
            box |= d;
        q.textOffsetX -= box.center().x() - l.centre.x();
        return q;
    };
    if (fits(p))
        return p;
    // The digits sit left of the middle (the colon takes half a cell): centre them first, and
    // only then make them smaller.
    LedClockParams q = centred(p);
    while (q.ledSize > 1 && !fits(q)) {
        --q.ledSize;
        q.spacing = p.spacing * q.ledSize / p.ledSize;
        q.textOffsetX = p.textOffsetX;
        q = centred(q);
    }
    return q;
}

} // namespace components
