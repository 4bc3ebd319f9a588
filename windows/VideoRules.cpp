/*
 * Pure helpers behind the video window: clock text, aspect list lookups, slider-to-filter
 * commands, seek bar arithmetic and picture detection, with no widget state shared between them.
 */
#include "windows/VideoRules.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace windows
{

QString videoTime(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Negative times show as 0:00:00; 3727 seconds gives 1:02:07.
    return QString::asprintf("%d:%2.2d:%2.2d", static_cast<int>(seconds / 3600),
                             static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

namespace
{
constexpr double kAspects[] = {0.0, -1.0, 4.0 / 3.0, 16.0 / 9.0, 1.85, 2.35};
double twoDecimals(double v)
{
    return std::round(v * 100.0) / 100.0;
}
} // namespace

double aspectOfItem(int item)
{
    // Any item outside 0..5 falls back to the original ratio.
    return item >= 0 && item < 6 ? kAspects[item] : 0.0;
}

int itemOfAspect(double aspect)
{
    // Item 0 is skipped, so an unlisted ratio and 0 both give 0; 1.7778 rounds to 1.78 and matches
    // item 3.
    for (int i = 1; i < 6; ++i)
        if (twoDecimals(aspect) == twoDecimals(kAspects[i]))
            return i;
    return 0;
}

QString decimalText(double v)
{
    if (v == 0)
        v = 0; // no "-0"
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

FilterCommand brightnessCommand(int position)
{
    return {QStringLiteral("hue"), QStringLiteral("b"), decimalText(position / 10.0)};
}

FilterCommand saturationCommand(int position)
{
    return {QStringLiteral("hue"), QStringLiteral("s"), decimalText(position / 10.0)};
}

FilterCommand hueCommand(int position)
{
    return {QStringLiteral("hue"), QStringLiteral("h"), decimalText(position)};
}

QString neutralFilters()
{
    return QString::asprintf("hue=b=%d:s=%d:h=%d", 0, 1, 0);
}

std::int64_t seekTarget(int position, int maximum, std::int64_t durationUs)
{
    if (maximum <= 0)
        return 0;
    // Multiplying before dividing keeps precision: position 50 of 100 over 10,000,000 µs seeks to
    // 5,000,000.
    return static_cast<std::int64_t>(position) * durationUs / maximum;
}

int selectionEnd(int maximum, std::int64_t ptsUs, std::int64_t durationUs)
{
    if (durationUs <= 0)
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(maximum) * ptsUs / durationUs);
}

bool isPicture(const QString &path, const QString &ext_imagem)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return false;
    // Wrapping the suffix in "." and ";" stops ".jp" matching inside ".jpg;".
    return ext_imagem.contains(QLatin1Char('.') + suffix.toLower() + QLatin1Char(';'));
}

} // namespace windows
