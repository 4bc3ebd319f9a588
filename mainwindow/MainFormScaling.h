#pragma once
// The main window's size rules, free of widgets: scaling to the screen, the fonts that follow
// the left half's size, and the fonts the horizontal splitter trades between carts and jingles.
// Roundings are half to even.
#include <optional>

class QWidget;

namespace mainscale
{

inline constexpr int kDesignWorkHeight = 668; // the work area the window was designed on

// Ratio by which ajusta_escala scales the window, or nothing when it keeps its design size:
// screens 720 px high and work areas 668 px high are left alone. The work area height stands
// for the screen less the taskbar wherever the desktop reserves its panels.
std::optional<double> scaleRatio(int screenHeight, int workAreaHeight);

// Font of the two channel title labels for a left half of width x height.
int titleFont(double width, double height, double largorig, double altorig, int fonteorig);
int cartFont(int title);
int jingleFont(int title);

// Font of one cart button and of one jingle button after the horizontal splitter moved the
// jingle area from height r to h.
int cartFontAfterSplitter(int h, int r, int font);
int jingleFontAfterSplitter(int h, int r, int font);

// Scales the fonts and the size limits of w and every widget in it by ratio.
void scaleWidgets(QWidget *w, double ratio);

} // namespace mainscale

#include <QList>
#include <QPoint>
#include <QRect>

namespace mainscale
{
// Top-left for a window rectangle restored from the settings: kept while any part of it lies on
// a screen, else moved onto the primary screen's work area (a monitor that is gone).
QPoint onScreenPosition(const QRect &window, const QList<QRect> &screens, const QRect &primary);
} // namespace mainscale
