/*
 * Holds the main window's size rules, kept free of widget state, plus one pass that applies a
 * ratio to a widget tree. scaleRatio decides whether to scale and by how much, and scaleWidgets
 * applies that ratio to fonts, size limits and the top-level size. The font helpers turn the left
 * half's size and the splitter's moves into point sizes. onScreenPosition keeps a restored window
 * where some screen can show it.
 */
#include "MainFormScaling.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace mainscale
{

namespace
{
int roundEven(double v)
{
    // std::nearbyint follows the current rounding mode, which by default rounds halves to even:
    // 12.5 gives 12 and 13.5 gives 14.
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

std::optional<double> scaleRatio(int screenHeight, int workAreaHeight)
{
    if (screenHeight == 720 || workAreaHeight == kDesignWorkHeight || workAreaHeight <= 0)
        return std::nullopt;
    // A 1040 px work area gives 1040 / 668, about 1.557.
    return static_cast<double>(workAreaHeight) / kDesignWorkHeight;
}

int titleFont(double width, double height, double largorig, double altorig, int fonteorig)
{
    if ((width == largorig && height == altorig) || largorig <= 0 || altorig <= 0)
        return fonteorig;
    const int byWidth = roundEven(fonteorig * width / largorig);
    const int byHeight = roundEven(height / altorig * fonteorig);
    // Width and height each give a size, the smaller one wins, and the result is never below 8.
    // For example, font 20 on an 800 x 400 design drawn at 600 x 500 gives 15 by width and 25 by
    // height, so 15.
    return std::max(8, std::min(byWidth, byHeight));
}

int cartFont(int title)
{
    return title < 14 ? 12 : title - 2;
}

int jingleFont(int title)
{
    return title >= 10 ? 10 : 8;
}

// Growths of 10 px or less are too small to trade fonts: only a real growth or a shrink counts.
int cartFontAfterSplitter(int h, int r, int font)
{
    // Example: the jingle area going from 100 to 120 px with cart font 12 gives 11, and going from
    // 100 to 90 px gives 13.
    if (h > r + 10)
        return font > 10 ? font - 1 : font;
    if (h < r)
        return font < 14 ? font + 1 : font;
    return font;
}

int jingleFontAfterSplitter(int h, int r, int font)
{
    // The jingle font climbs to at most 15 and falls to no less than 10, the reverse of the cart
    // rule above.
    if (h > r + 10)
        return font <= 14 ? font + 1 : font;
    if (h < r)
        return font > 10 ? font - 1 : font;
    return font;
}

void scaleWidgets(QWidget *root, double ratio)
{
    const auto scaled = [ratio](int v) { return roundEven(v * ratio); };
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        // Only fonts set on the widget itself: the rest inherit the scaled font of their parent.
        if (w == root || w->testAttribute(Qt::WA_SetFont)) {
            QFont f = w->font();
            if (f.pointSizeF() > 0) {
                // Fonts sized in pixels report a point size of 0 or less and are skipped by the
                // check above. Scaled point sizes stay at least 1.
                f.setPointSizeF(std::max(1, scaled(f.pointSize())));
                w->setFont(f);
            }
        }
        const QSize min = w->minimumSize();
        const QSize max = w->maximumSize();
        w->setMinimumSize(scaled(min.width()), scaled(min.height()));
        if (w == root)
            continue; // the window's own limit is the screen
        // Unbounded maxima stay unbounded; scaling them would turn them into real limits.
        w->setMaximumSize(max.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(max.width()),
                          max.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(max.height()));
    }
    if (!root->parentWidget())
        root->resize(scaled(root->width()), scaled(root->height()));
}

} // namespace mainscale

namespace mainscale
{

QPoint onScreenPosition(const QRect &window, const QList<QRect> &screens, const QRect &primary)
{
    for (const QRect &t : screens)
        if (t.intersects(window))
            return window.topLeft();
    return primary.topLeft();
}

} // namespace mainscale
