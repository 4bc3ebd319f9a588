#include "platform/ExitWatchdog.h"

#include <cstdio>
#include <unistd.h>

namespace platform
{

ExitWatchdog::~ExitWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ExitWatchdog::arm(std::chrono::milliseconds limit, int status)
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, limit, status] {
        std::unique_lock<std::mutex> lock(m_);
        if (cv_.wait_for(lock, limit, [this] { return done_; }))
            return;
        // A save cut short here leaves the previous file whole: every save is an atomic rename.
        std::fputs("zorvant2: teardown took too long, ending now\n", stderr);
        std::fflush(stderr);
        ::_exit(status);
    });
}

} // namespace platform
