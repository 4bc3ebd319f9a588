#pragma once
// A message service that records what the operator would have been told and answers questions
// as the test says.
#include <QStringList>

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
    };
    platform::MsgResult answer = platform::MsgResult::Yes; // to every question
    QList<Shown> shown;

    platform::MsgResult show(const QString &text, const QString &title, platform::MsgIcon icon,
                             platform::MsgButtons buttons) override
    {
        shown.append({text, title, icon, buttons});
        return buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok : answer;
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
