#pragma once
// The program's messages: boxes until a shutdown signal came, stderr from then on, since nobody
// may be there to answer a box and no box may hold the end of the program.
#include <cstdio>

#include "platform/MessageService.h"

namespace app
{

class EndingMessages final : public platform::MessageService
{
public:
    explicit EndingMessages(platform::MessageService &boxes) : boxes_(boxes) {}
    void toStderr() { toStderr_ = true; }

    platform::MsgResult show(const QString &text, const QString &title, platform::MsgIcon icon,
                             platform::MsgButtons buttons) override
    {
        if (!toStderr_)
            return boxes_.show(text, title, icon, buttons);
        std::fprintf(stderr, "zorvant2: %s\n", qPrintable(text));
        std::fflush(stderr);
        // A question is answered the way that changes nothing.
        switch (buttons) {
        case platform::MsgButtons::Ok:
            return platform::MsgResult::Ok;
        case platform::MsgButtons::YesNo:
            return platform::MsgResult::No;
        case platform::MsgButtons::YesNoCancel:
        case platform::MsgButtons::OkCancel:
        case platform::MsgButtons::SaveDiscardCancel:
            break;
        }
        return platform::MsgResult::Cancel;
    }
    using MessageService::notice;
    void notice(const QString &text, const QString &about) override
    {
        if (toStderr_)
            show(text, {}, platform::MsgIcon::None, platform::MsgButtons::Ok);
        else
            boxes_.notice(text, about);
    }

private:
    platform::MessageService &boxes_;
    bool toStderr_ = false;
};

} // namespace app
