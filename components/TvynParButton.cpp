/*
 * Paints the cart button into an off-screen pixmap sized in device pixels, then copies that pixmap
 * to the widget. currentLook picks flat, raised or sunken from the pressed and hover state, and
 * the look chooses the frame lines and the text rectangle. After each paint, colorAfterPaint sets
 * the button colour from the focus state; setColor repaints only when that colour actually
 * changes. Focus, enter and leave events update isFocused_ and isHot_ and schedule a repaint.
 */
#include "components/TvynParButton.h"
#include "platformgui/QtColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

using namespace platform;

namespace
{
// System colours this button draws its frames with.
constexpr TColor clWindowFrame = static_cast<TColor>(0xFF000006u);
} // namespace

TvynParButton::TvynParButton(QWidget *parent) : QAbstractButton(parent)
{
    resize(100, 50);
    setFocusPolicy(Qt::StrongFocus);
    // Style-driven hover repaints are off; isHot_ is set from the enter and leave events instead.
    setAttribute(Qt::WA_Hover, false);
}

void TvynParButton::setColor(TColor c)
{
    // The early return matters because paintEvent calls setColor each time. Without it, every
    // paint would schedule another paint.
    if (c == color_)
        return;
    color_ = c;
    update();
}

void TvynParButton::setFlat(bool flat)
{
    flat_ = flat;
    update();
}

void TvynParButton::setFontColor(TColor c)
{
    if (c == fontColor_)
        return;
    fontColor_ = c;
    update();
}

TvynParButton::Look TvynParButton::currentLook() const
{
    // A pressed button looks sunken whatever its flat setting is. A flat button looks raised only
    // while the mouse is over it.
    if (isDown())
        return Look::Sunken;
    if (flat_ && !isHot_)
        return Look::Flat;
    return Look::Raised;
}

TvynParButton::Rect TvynParButton::textRect(int w, int h, Look look)
{
    // For a 100x50 raised button: {0,0,99,49}, then {1,1,98,48} after the frame, then {6,3,93,46}
    // after the 5 and 2 pixel margins. Sunken moves this to {8,5,93,46]; flat gives {5,2,94,47}.
    Rect r{0, 0, w - 1, h - 1};
    if (look != Look::Flat) // the raised and sunken frames take one more pixel
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    r = {r.left + w / 20, r.top + h / 20, r.right - w / 20, r.bottom - h / 20};
    if (look == Look::Sunken)
        r = {r.left + 2, r.top + 2, r.right, r.bottom};
    return r;
}

TColor TvynParButton::colorAfterPaint(TColor color, TColor hot, TColor flatBorder, bool focused)
{
    // Unfocused: FlatBorderColor. Focused: clBlue with hot clYellow becomes clYellow, and the next
    // paint keeps clYellow because yellow stays.
    if (!focused)
        return flatBorder;
    return (color == clRed || color == clYellow) ? color : hot;
}

void TvynParButton::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    const qreal dpr = devicePixelRatioF();
    // The pixmap is only recreated when the size in device pixels changes. Its device pixel ratio
    // lets all drawing below use logical coordinates.
    if (bm_.size() != QSize(qRound(w * dpr), qRound(h * dpr))) {
        bm_ = QPixmap(qRound(w * dpr), qRound(h * dpr));
        bm_.setDevicePixelRatio(dpr);
    }
    const QPalette &pal = palette();
    const Look look = currentLook();
    {
        QPainter p(&bm_);
        p.fillRect(QRect(0, 0, w, h), toQColor(color_, pal));

        auto outline = [](int l, int t, int r, int b) {
            return std::array<QPoint, 5>{QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b),
                                         QPoint(l, t)};
        };
        auto line = [&](TColor c, const QPoint *pts, int n) {
            p.setPen(QPen(toQColor(c, pal), 2));
            p.drawPolyline(pts, n);
        };
        // P is the outer rectangle and Q lies one pixel inside it; both are closed five-point
        // outlines.
        const int l = 0, t = 0, r = w - 1, b = h - 1;
        const auto P = outline(l, t, r, b);
        const auto Q = outline(l + 1, t + 1, r - 1, b - 1);
        // Right and bottom edges run P1-P2-P3, left and top edges P3-P0-P1.
        const QPoint rightBottom[3] = {P[1], P[2], P[3]};
        const QPoint leftTop[3] = {P[3], P[0], P[1]};
        const QPoint innerRightBottom[3] = {Q[1], Q[2], Q[3]};
        switch (look) {
        case Look::Flat:
            line(flatBorderColor_, P.data(), 5);
            break;
        case Look::Sunken:
            // Sunken draws light on the right and bottom and dark on the left and top, the reverse
            // of the raised edges below.
            line(clBtnShadow, P.data(), 5);
            line(clWhite, rightBottom, 3);
            line(clWindowFrame, leftTop, 3);
            line(clBtnShadow, innerRightBottom, 3);
            break;
        case Look::Raised:
            line(clWindowFrame, rightBottom, 3);
            line(clWhite, leftTop, 3);
            line(clBtnShadow, innerRightBottom, 3);
            break;
        }

        const Rect tr = textRect(w, h, look);
        p.setFont(font());
        p.setPen(toQColor(fontColor_, pal)); // a disabled button looks the same
        // Wraps at word boundaries from the top left; "&&" shows one ampersand.
        p.drawText(QRect(tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
    }
    // The finished pixmap is copied in one draw, so the widget shows no partial frame.
    QPainter(this).drawPixmap(0, 0, bm_);

    // The colour follows the focus; a new colour shows from the next paint on.
    setColor(colorAfterPaint(color_, hotColor_, flatBorderColor_, isFocused_ || hasFocus()));
}

void TvynParButton::focusInEvent(QFocusEvent *event)
{
    // The base handler runs first. The repaint then recolours the button through colorAfterPaint.
    QAbstractButton::focusInEvent(event);
    if (!isFocused_) {
        isFocused_ = true;
        update();
    }
}

void TvynParButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    if (isFocused_) {
        isFocused_ = false;
        update();
    }
}

void TvynParButton::enterEvent(QEnterEvent *)
{
    isHot_ = true;
    update();
}

void TvynParButton::leaveEvent(QEvent *)
{
    isHot_ = false;
    update();
}

// Replaces the base double-click handling without calling it. The release that follows completes
// the second press as an ordinary click.
void TvynParButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // An operator who hits a cart twice quickly means two clicks: the second press presses again.
    if (!isDown())
        mousePressEvent(event);
}

void TvynParButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The text is drawn with the widget font and shows no disabled look, but both changes still
    // need a fresh pixmap.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        update();
}
