#include "browser/FileNameEditor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace browser
{

FileNameEditor::FileNameEditor(QWidget *list, QWidget *parent) : QLineEdit(parent), list_(list)
{
    setObjectName(QStringLiteral("FEdit"));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: black; color: #C0DCC0; }"));
}

void FileNameEditor::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        e->accept();
        if (e->isAutoRepeat() || applying_)
            return;
        applying_ = true;
        const bool ok = !apply || apply(text());
        applying_ = false;
        if (ok)
            emit applied();
        return;
    }
    case Qt::Key_Escape:
        e->accept(); // the release cancels
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
            e->accept();
            QKeyEvent forward(QEvent::KeyPress, e->key(), Qt::NoModifier);
            QCoreApplication::sendEvent(list_, &forward);
            return;
        }
        // With a modifier the arrow is the editor's alone, even where it does nothing.
        QLineEdit::keyPressEvent(e);
        e->accept();
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
}

void FileNameEditor::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
        e->accept();
        emit cancelled();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

} // namespace browser
