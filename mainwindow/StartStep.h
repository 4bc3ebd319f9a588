#pragma once
// One step of the start-up: a failure is reported and the following steps still run, so the
// program never ends up half built and silent.
#include <functional>

namespace platform
{
class MessageService;
}

namespace mainwindow
{

void runStartStep(platform::MessageService &messages, const char *name, const std::function<void()> &step);

} // namespace mainwindow
