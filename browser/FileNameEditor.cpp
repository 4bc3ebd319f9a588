#include "browser/FileNameEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace browser
{

FileNameEditor::FileNameEditor(QWidget *list, QWidget *parent) : QLineEdit(parent), list_(list)
{
    setObjectName(QStringLiteral("FEdit"));
    // Light on the black list with a bright frame: an open editor must never pass unnoticed.
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 2px solid #FA7E32;"
                                 " selection-background-color: #2050A0; selection-color: white; }"));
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
        if (ok) {
            endedByKey_ = true;
            emit applied();
        }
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
        endedByKey_ = true;
        emit cancelled();
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

void FileNameEditor::mousePressEvent(QMouseEvent *e)
{
    pressed_ = e->button() == Qt::LeftButton;
    pressedAt_ = e->position().toPoint();
    QLineEdit::mousePressEvent(e);
}

void FileNameEditor::mouseMoveEvent(QMouseEvent *e)
{
    // A drag from the entry drags its file, as it does from any other entry.
    if (pressed_ && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        pressed_ = false;
        e->accept();
        emit dragRequested();
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void FileNameEditor::mouseReleaseEvent(QMouseEvent *e)
{
    pressed_ = false;
    QLineEdit::mouseReleaseEvent(e);
}

} // namespace browser
