#pragma once
#include "platform/MessageService.h"

class QWidget;

namespace platform
{

// Real modal boxes, parented to a window when one is given.
class QtMessageService final : public MessageService
{
public:
    explicit QtMessageService(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    MsgResult show(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons) override;
    // A window-modal-free box that deletes itself when closed.
    void notice(const QString &text) override;

private:
    QWidget *parent_;
};

} // namespace platform
