#pragma once
#include <QScreen>
#include <QWidget>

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

} // namespace windows
