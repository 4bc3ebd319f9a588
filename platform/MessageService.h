#pragma once
// Message boxes behind an interface, so controllers can be driven headless and tests can read
// what the operator would have been told and answer questions.
#include <QString>

namespace platform
{

enum class MsgIcon { None, Information, Warning, Error, Question };
// SaveDiscardCancel answers Yes for Save and No for Don't save.
enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel, SaveDiscardCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual MsgResult show(const QString &text, const QString &title = {}, MsgIcon icon = MsgIcon::None,
                           MsgButtons buttons = MsgButtons::Ok) = 0;

    void message(const QString &text) { show(text); }
    // A message that must not hold what runs (the playout's failures): shown and left open while
    // ticks, ends and log lines go on, without taking the keyboard. `about` names what failed
    // (a cart and its file): while its box is open, the same failure again updates that box
    // instead of opening another. Where no window can stay open it is shown as message().
    virtual void notice(const QString &text, const QString &about)
    {
        Q_UNUSED(about);
        show(text);
    }
    void notice(const QString &text) { notice(text, text); }
    void error(const QString &text) { show(text, QStringLiteral("Error"), MsgIcon::Error); }
    bool askYesNo(const QString &text, const QString &title = {})
    {
        return show(text, title, MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes;
    }
};

} // namespace platform
