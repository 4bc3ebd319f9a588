/*
 * Paints a 16-pixel round lamp whose colours depend on one lit flag; setLit repaints only when the
 * flag actually changes.
 */
#include "components/TComLed.h"

#include <QPainter>
#include <QRadialGradient>

namespace components
{

TComLed::TComLed(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ComLed1"));
    setToolTip(QStringLiteral("Serial port enabled"));
    setFixedSize(16, 16);
}

void TComLed::setLit(bool lit)
{
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void TComLed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the 1-pixel black outline inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor on(0xC0, 0x40, 0xFF), off(0x40, 0x10, 0x50);
    // The highlight is offset up-left by a fifth of the size: the circle's centre (8, 8) becomes
    // (5.2, 5.2), with a radius of about 9.3.
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.5);
    g.setColorAt(0, (lit_ ? on : off).lighter(160));
    g.setColorAt(1, lit_ ? on : off);
    p.setBrush(g);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(r);
}

} // namespace components
