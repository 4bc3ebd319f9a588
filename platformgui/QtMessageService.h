#pragma once
#include <QHash>
#include <QPointer>

#include "platform/MessageService.h"

class QMessageBox;
class QWidget;

namespace platform
{

class Clock;

// Real modal boxes, parented to a window when one is given.
class QtMessageService final : public MessageService
{
public:
    // The clock dates a notice's last repeat; without one, the system time does.
    explicit QtMessageService(QWidget *parent = nullptr, const Clock *clock = nullptr)
        : parent_(parent), clock_(clock)
    {
    }
    ~QtMessageService() override;
    void setParent(QWidget *parent) { parent_ = parent; }
    MsgResult show(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons) override;
    using MessageService::notice;
    // A box that never takes the keyboard, nor holds anything, and deletes itself when closed; one
    // per `about` while it is open, counting the repeats.
    void notice(const QString &text, const QString &about) override;
    // The open box of `about`, or none.
    QMessageBox *noticeBox(const QString &about) const;

private:
    struct Notice {
        QPointer<QObject> box; // a QMessageBox; held as a QObject, so its end can be watched
        int times = 0;
    };
    QWidget *parent_;
    const Clock *clock_;
    QHash<QString, Notice> notices_;
};

} // namespace platform
