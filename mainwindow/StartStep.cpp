/*
 * Runs one start-up step and turns any std::exception it throws into an error message naming the
 * step and its text, so the caller goes on to the next.
 */
#include "mainwindow/StartStep.h"

#include <QString>
#include <exception>

#include "platform/MessageService.h"

namespace mainwindow
{

void runStartStep(platform::MessageService &messages, const char *name, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        messages.error(QStringLiteral("Start-up step %1 failed: %2")
                           .arg(QLatin1String(name), QString::fromUtf8(e.what())));
    }
}

} // namespace mainwindow
