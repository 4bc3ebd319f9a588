#include "platformgui/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTime>
#include <utility>

#include "platform/Clock.h"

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

QtMessageService::~QtMessageService()
{
    const QHash<QString, Notice> open = std::exchange(notices_, {});
    for (const Notice &n : open)
        delete n.box.data();
}

void QtMessageService::notice(const QString &text, const QString &about)
{
    Notice &n = notices_[about];
    auto *box = static_cast<QMessageBox *>(n.box.data());
    if (box && !box->isVisible())
        box = nullptr; // closed, and on its way out
    if (!box) {
        // A failure on the air must not take the keyboard from the operator (a Space meant for a
        // cart would close it) nor wait for an answer: the window system is asked not to activate
        // it (a window manager such as openbox reads the show-without-activating hint), and the
        // window refuses the focus also where no window manager decides.
        box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(), QString(),
                              QMessageBox::Ok, parent_);
        box->setWindowModality(Qt::NonModal); // first: it sets the window flags anew
        box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText); // a file name is never markup
        QObject::connect(box, &QObject::destroyed, box, [this, about](QObject *gone) {
            const auto it = notices_.constFind(about);
            if (it != notices_.cend() && (it->box.isNull() || it->box.data() == gone))
                notices_.remove(about);
        });
        n.box = box;
        n.times = 0;
    }
    ++n.times;
    if (n.times == 1) {
        box->setText(text);
    } else {
        const QTime last = clock_ ? clock_->now().time() : QTime::currentTime();
        box->setText(text + QStringLiteral("\n\n") +
                     QStringLiteral("%1 times, the last at %2.").arg(n.times).arg(last.toString("HH:mm:ss")));
    }
    if (!box->isVisible())
        box->show();
}

QMessageBox *QtMessageService::noticeBox(const QString &about) const
{
    return static_cast<QMessageBox *>(notices_.value(about).box.data());
}

} // namespace platform
