#include "platformgui/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace platform
{

MsgResult QtMessageService::show(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons)
{
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None:
        break;
    case MsgIcon::Information:
        qicon = QMessageBox::Information;
        break;
    case MsgIcon::Warning:
        qicon = QMessageBox::Warning;
        break;
    case MsgIcon::Error:
        qicon = QMessageBox::Critical;
        break;
    case MsgIcon::Question:
        qicon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::Ok:
        qbuttons = QMessageBox::Ok;
        break;
    case MsgButtons::YesNo:
        qbuttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        qbuttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MsgButtons::OkCancel:
        qbuttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::SaveDiscardCancel:
        qbuttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(qicon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text, qbuttons,
                    parent_);
    if (QAbstractButton *discard = box.button(QMessageBox::Discard))
        discard->setText(QStringLiteral("Don't save"));
    switch (box.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return MsgResult::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        return MsgResult::Ok;
    }
}

void QtMessageService::notice(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                                QMessageBox::Ok, parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace platform
