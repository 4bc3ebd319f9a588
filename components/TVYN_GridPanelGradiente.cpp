/*
 * Paints a QFrame and, when FColorGradient is on, covers it with two linear gradients, one per
 * half. The first half runs Color1_Start to Color2_Center and the second Color3_Center to
 * Color4_End. The halves are split top and bottom for gdVertical and left and right otherwise.
 * Each setter repaints only on a real change.
 */
#include "TVYN_GridPanelGradiente.h"

#include "platformgui/QtColor.h"

#include <QLinearGradient>
#include <QPainter>

namespace components
{

TVYN_GridPanelGradiente::TVYN_GridPanelGradiente(QWidget *parent) : QFrame(parent) {}

TVYN_GridPanelGradiente::~TVYN_GridPanelGradiente() = default;

// T needs operator==; an equal value skips the repaint.
template <typename T> void TVYN_GridPanelGradiente::setAndInvalidate(T &field, T value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TVYN_GridPanelGradiente::setColor1_Start(platform::TColor c)
{
    setAndInvalidate(FColor1_Start, c);
}
void TVYN_GridPanelGradiente::setColor2_Center(platform::TColor c)
{
    setAndInvalidate(FColor2_Center, c);
}
void TVYN_GridPanelGradiente::setColor3_Center(platform::TColor c)
{
    setAndInvalidate(FColor3_Center, c);
}
void TVYN_GridPanelGradiente::setColor4_End(platform::TColor c)
{
    setAndInvalidate(FColor4_End, c);
}
void TVYN_GridPanelGradiente::setColorGradient(bool on)
{
    setAndInvalidate(FColorGradient, on);
}
void TVYN_GridPanelGradiente::setColorGradientDirection(TGradientDirection d)
{
    setAndInvalidate(FColorGradientDirection, d);
}

void TVYN_GridPanelGradiente::paintEvent(QPaintEvent *event)
{
    // The frame is painted first, so with the gradient off the panel looks like a plain QFrame.
    QFrame::paintEvent(event);
    if (!FColorGradient)
        return;

    using platform::toQColor;
    const QPalette &pal = palette();
    const int W = width(), H = height();
    // Each half is one two-colour fill; the second half takes the odd pixel.
    auto fill = [&](QPainter &p, const QRect &r, QPointF from, QPointF to, platform::TColor a,
                    platform::TColor b) {
        // The gradient runs between the half's own edges, so each half shows both of its colours
        // in full.
        QLinearGradient g(from, to);
        g.setColorAt(0, toQColor(a, pal));
        g.setColorAt(1, toQColor(b, pal));
        p.fillRect(r, g);
    };
    QPainter p(this);
    if (FColorGradientDirection == TGradientDirection::gdVertical) {
        // For a height of 101, h is 50: rows 0..49 take the first fill and the 51 rows from row 50
        // take the second.
        const int h = H / 2;
        fill(p, QRect(0, 0, W, h), {0, 0}, {0, double(h)}, FColor1_Start, FColor2_Center);
        fill(p, QRect(0, h, W, H - h), {0, double(h)}, {0, double(H)}, FColor3_Center, FColor4_End);
    } else {
        const int w = W / 2;
        fill(p, QRect(0, 0, w, H), {0, 0}, {double(w), 0}, FColor1_Start, FColor2_Center);
        fill(p, QRect(w, 0, W - w, H), {double(w), 0}, {double(W), 0}, FColor3_Center, FColor4_End);
    }
}

} // namespace components
