#pragma once
// What the video window computes without its widgets: label times, the aspect list, the filter
// commands of the picture sliders, the seek bar's arithmetic.
#include <QString>
#include <cstdint>

namespace windows
{

// "%d:%2.2d:%2.2d" of whole seconds, hours not padded (0:03:07).
QString videoTime(std::int64_t seconds);

// The aspect list: items 0..5 are the original ratio (0), fit (-1), 4:3, 16:9, 1.85:1, 2.35:1.
double aspectOfItem(int item);
// The item showing a ratio, compared after rounding to two decimals; 0 for any other ratio.
int itemOfAspect(double aspect);

// The shortest decimal text of a number, with a full stop whatever the system's locale.
QString decimalText(double v);

struct FilterCommand {
    QString target;
    QString command;
    QString arg;
    bool operator==(const FilterCommand &) const = default;
};
FilterCommand brightnessCommand(int position); // b = position / 10
FilterCommand saturationCommand(int position); // s = position / 10
FilterCommand hueCommand(int position);        // h = position, degrees
// The filters a file opens with: the sliders' neutral positions.
QString neutralFilters();

// Seek bar thumb to a time: position x duration div maximum (64-bit); 0 without a maximum.
std::int64_t seekTarget(int position, int maximum, std::int64_t durationUs);
// Seek bar selection end for a play time.
int selectionEnd(int maximum, std::int64_t ptsUs, std::int64_t durationUs);

// A picture: its lower-case extension and ";" occur in the picture list (".png;.jpg;...").
bool isPicture(const QString &path, const QString &ext_imagem);

} // namespace windows
