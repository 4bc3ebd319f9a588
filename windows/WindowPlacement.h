#pragma once
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace windows
{

// Centres a window over its parent window (the main window), else over its screen.
inline void centreOnParent(QWidget *w)
{
    const QWidget *p = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect over = p ? p->frameGeometry() : (w->screen() ? w->screen()->availableGeometry() : QRect());
    if (over.isValid())
        w->move(over.center() - QPoint(w->frameGeometry().width() / 2, w->frameGeometry().height() / 2));
}

// Centres a window on its screen's work area, made smaller first where its frame would not fit
// (never below its minimum size), and kept inside the work area so its buttons stay on screen.
inline void centreOnScreen(QWidget *w)
{
    const QScreen *s = w->screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    QSize frameExtra = w->frameGeometry().size() - w->size();
    // Before the window manager has framed it the frame is unknown: leave room for a title bar.
    if (frameExtra.height() <= 0 && !(w->windowFlags() & Qt::FramelessWindowHint))
        frameExtra.setHeight(w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w));
    const QSize room = area.size() - frameExtra;
    if (w->width() > room.width() || w->height() > room.height())
        w->resize(std::max(std::min(w->width(), room.width()), w->minimumWidth()),
                  std::max(std::min(w->height(), room.height()), w->minimumHeight()));
    QRect r = w->frameGeometry();
    r.moveCenter(area.center());
    r.moveTop(std::max(r.top(), area.top()));
    r.moveLeft(std::max(r.left(), area.left()));
    w->move(r.topLeft());
}

} // namespace windows
