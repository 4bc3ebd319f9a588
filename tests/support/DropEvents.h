#pragma once
// What a drop onto a widget delivers: enter, then the drop; the drop's work is queued after it.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace zvtest
{

inline bool dropOn(QWidget *w, QMimeData *mime)
{
    const QPoint at = w->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

} // namespace zvtest
