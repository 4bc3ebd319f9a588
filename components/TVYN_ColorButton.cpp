/*
 * Paints a push button in its own TColor face and caption colours, converted through toQColor with
 * the widget's palette. Entering saves the current pair and switches to the hover colours through
 * the ordinary setters; leaving restores the saved pair. FHovered pairs the two, so a repeated
 * enter or leave changes nothing.
 */
#include "TVYN_ColorButton.h"

#include "platformgui/QtColor.h"

#include <QEnterEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace components
{

namespace
{

// Converted through toQColor like the named platform colours; it colours the outer line of a
// focused or default button.
constexpr platform::TColor clWindowFrame = static_cast<platform::TColor>(0xFF000006u);

// A 1-pixel line along the inside of r.
void frameRect(QPainter &p, const QRect &r, const QColor &c)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

} // namespace

TVYN_ColorButton::TVYN_ColorButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
}

TVYN_ColorButton::~TVYN_ColorButton() = default;

// Shared by every setter: an unchanged value skips the repaint, so T needs operator==.
template <typename T> void TVYN_ColorButton::setAndInvalidate(T &field, T value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TVYN_ColorButton::setColor(platform::TColor c)
{
    setAndInvalidate(FColor, c);
}
void TVYN_ColorButton::setColorHover(platform::TColor c)
{
    setAndInvalidate(FColorHover, c);
}
void TVYN_ColorButton::setColorFont(platform::TColor c)
{
    setAndInvalidate(FColorFont, c);
}
void TVYN_ColorButton::setColorFontHover(platform::TColor c)
{
    setAndInvalidate(FColorFontHover, c);
}

void TVYN_ColorButton::enterEvent(QEnterEvent *event)
{
    // A second enter without a leave would save the hover colours as the normal ones.
    if (!FHovered) {
        FHovered = true;
        FBackBeforeColorHover = FColor;
        setColor(FColorHover);
        FBackBeforeColorFontHover = FColorFont;
        setColorFont(FColorFontHover);
        update();
    }
    QPushButton::enterEvent(event);
}

void TVYN_ColorButton::leaveEvent(QEvent *event)
{
    if (FHovered) {
        FHovered = false;
        setColor(FBackBeforeColorHover);
        setColorFont(FBackBeforeColorFontHover);
        update();
    }
    QPushButton::leaveEvent(event);
}

void TVYN_ColorButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // The enabled state and the font both change how the caption is drawn.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

bool TVYN_ColorButton::IsFocused() const
{
    return hasFocus() || isDefault();
}

void TVYN_ColorButton::paintEvent(QPaintEvent *)
{
    using platform::toQColor;
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect item = rect();
    QRect r = item;
    const bool pressed = isDown();
    const bool focusState = hasFocus();
    const bool disabled = !isEnabled();
    const bool flat = isFlat();

    // IsFocused already includes focus, so a non-flat button that is focused or default gets this
    // outer line, and everything after it moves one pixel in.
    if ((IsFocused() || focusState) && !flat) {
        frameRect(p, r, toQColor(clWindowFrame, pal));
        r.adjust(1, 1, -1, -1);
    }
    // Pressed buttons, flat ones too, get a face fill with a shadow line; the area then shrinks by
    // one pixel and shifts one down and right, so the colour and caption sink.
    if (pressed) {
        p.fillRect(r, toQColor(platform::clBtnFace, pal));
        frameRect(p, r, toQColor(platform::clBtnShadow, pal));
        r.adjust(1, 1, -1, -1);
        r.translate(1, 1);
    } else if (!flat) {
        // The raised bevel takes two pixels on each side.
        qDrawWinButton(&p, r, pal, false, nullptr);
        r.adjust(2, 2, -2, -2);
    }
    p.fillRect(r, toQColor(FColor, pal));

    p.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (disabled) {
        // Embossed like the system's disabled captions.
        p.setPen(pal.color(QPalette::Light));
        p.drawText(r.translated(1, 1), flags, text());
        p.setPen(pal.color(QPalette::Dark));
        p.drawText(r, flags, text());
    } else {
        p.setPen(toQColor(FColorFont, pal));
        p.drawText(r, flags, text());
    }

    // The dotted focus rectangle appears only while the button holds focus, not for a default
    // button without it.
    if (IsFocused() && focusState && !flat) {
        p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(item.adjusted(4, 4, -5, -5));
    }
}

} // namespace components
