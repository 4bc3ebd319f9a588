#pragma once
// A message service that records what the operator would have been told and answers questions
// as the test says.
#include <QStringList>
#include <functional>

#include "platform/MessageService.h"

namespace zvtest
{

class RecordingMessages : public platform::MessageService
{
public:
    struct Shown {
        QString text;
        QString title;
        platform::MsgIcon icon;
        platform::MsgButtons buttons;
        bool modal = true;
        QString about; // of a notice: what failed
    };
    platform::MsgResult answer = platform::MsgResult::Yes; // to every question
    QList<Shown> shown;
    // Runs while a modal box is up: a test makes the operator take their time over it.
    std::function<void()> whileModal;

    platform::MsgResult show(const QString &text, const QString &title, platform::MsgIcon icon,
                             platform::MsgButtons buttons) override
    {
        shown.append({text, title, icon, buttons, true, {}});
        if (whileModal)
            whileModal();
        return buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok : answer;
    }
    using MessageService::notice;
    void notice(const QString &text, const QString &about) override
    {
        shown.append({text, {}, platform::MsgIcon::None, platform::MsgButtons::Ok, false, about});
    }
    QStringList texts() const
    {
        QStringList t;
        for (const Shown &s : shown)
            t.append(s.text);
        return t;
    }
};

} // namespace zvtest
