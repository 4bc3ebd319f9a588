/*
 * Paints a glossy rounded button in one of two ways. It either works from a single face colour,
 * where gradientStops turns the current look into two stops, or, once setAppearance has been
 * called, from an Appearance's explicit colours. look() ranks pressed or checked above hover, and
 * Hot needs an enabled button under the pointer; enterEvent and leaveEvent keep hot_. Every setter
 * and hover change calls update.
 */
#include "TGlowButton.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TGlowButton::TGlowButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus); // the cart buttons keep the keyboard
    setAttribute(Qt::WA_Hover);
}

void TGlowButton::setFaceColor(const QColor &c)
{
    face_ = c;
    update();
}

void TGlowButton::setTextColor(const QColor &c)
{
    text_ = c;
    update();
}

QSize TGlowButton::sizeHint() const
{
    // Without an icon QSize() is (-1, -1), so an empty button with no icon comes out at the 28 by
    // 24 floor.
    const QSize iconPart = icon().isNull() ? QSize() : iconSize();
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
    return {std::max(28, iconPart.width() + textWidth + 10), std::max(24, iconPart.height() + 8)};
}

TGlowButton::Look TGlowButton::look() const
{
    if (isDown() || isChecked())
        return Look::Down;
    // Disabled is never returned here; the painters test isEnabled themselves.
    return hot_ && isEnabled() ? Look::Hot : Look::Normal;
}

std::pair<QColor, QColor> TGlowButton::gradientStops(const QColor &face, Look look)
{
    switch (look) {
    case Look::Hot:
        return {face.lighter(190), face.lighter(125)};
    case Look::Down:
        // A darker top and lighter bottom invert the normal gradient, so a pressed face looks
        // sunk.
        return {face.darker(160), face.lighter(115)};
    case Look::Normal:
    case Look::Disabled:
        break;
    }
    // Normal and Disabled share these stops; paintEvent darkens the face itself for a disabled
    // button.
    return {face.lighter(150), face.darker(115)};
}

void TGlowButton::setAppearance(const Appearance &a)
{
    appearance_ = a;
    hasAppearance_ = true;
    update();
}

void TGlowButton::paintAppearance(QPainter &p)
{
    const Face &f = appearance_.of(isEnabled() ? look() : Look::Disabled);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is at most 4 and at most a quarter of the height: a 12-pixel button's 11.0-high
    // rectangle gets 2.75.
    const qreal radius = std::min<qreal>(4.0, r.height() / 4);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // Clipping to the rounded path keeps the square half-fills out of the corners; restore drops
    // the clip so the border is drawn in full.
    p.save();
    p.setClipPath(path);
    const QRectF upper(r.left(), r.top(), r.width(), r.height() / 2);
    const QRectF lower(r.left(), upper.bottom(), r.width(), r.height() - upper.height());
    QLinearGradient gu(upper.topLeft(), upper.bottomLeft());
    gu.setColorAt(0.0, f.color);
    gu.setColorAt(1.0, f.colorTo);
    p.fillRect(upper, gu);
    QLinearGradient gl(lower.topLeft(), lower.bottomLeft());
    gl.setColorAt(0.0, f.mirror);
    gl.setColorAt(1.0, f.mirrorTo);
    p.fillRect(lower, gl);
    p.restore();
    p.setPen(QPen(f.border, 1.0));
    p.drawPath(path);
    // This path draws no icon and does not shift the text while pressed.
    const QRect content = rect().adjusted(4, 2, -4, -2);
    p.setPen(f.text);
    p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(displayText(), Qt::ElideRight, content.width()));
}

void TGlowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hasAppearance_) {
        paintAppearance(p);
        return;
    }
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto [top, bottom] = gradientStops(isEnabled() ? face_ : face_.darker(130), look());
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    QPainterPath path;
    const qreal radius = std::min<qreal>(4.0, r.height() / 4);
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
    // the glow: a soft highlight over the upper half
    QPainterPath upper;
    upper.addRoundedRect(r.adjusted(1, 1, -1, -r.height() / 2), radius, radius);
    // The shine is fainter while pressed.
    QColor shine(255, 255, 255, look() == Look::Down ? 18 : 45);
    p.fillPath(upper, shine);
    p.setPen(look() == Look::Down ? face_.darker(200) : face_.lighter(170));
    p.drawPath(path);

    QRect content = rect().adjusted(4, 2, -4, -2);
    // While pressed, the content moves one pixel down and right.
    if (look() == Look::Down)
        content.translate(1, 1);
    if (!icon().isNull()) {
        const QSize s = iconSize().boundedTo(content.size());
        QRect ir(QPoint(0, 0), s);
        // An icon alone is centred; beside text it sits at the left, vertically centred, and the
        // text starts four pixels after it.
        if (text().isEmpty())
            ir.moveCenter(content.center());
        else
            ir.moveTopLeft(QPoint(content.left(), content.center().y() - s.height() / 2));
        icon().paint(&p, ir, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        content.setLeft(ir.right() + 4);
    }
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? text_ : text_.darker(160));
        p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(displayText(), Qt::ElideRight, content.width()));
    }
}

void TGlowButton::enterEvent(QEnterEvent *event)
{
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TGlowButton::leaveEvent(QEvent *event)
{
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
