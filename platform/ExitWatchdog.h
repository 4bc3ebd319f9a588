#pragma once
// Ends the process once it has been shutting down for too long. Tearing down waits for workers
// (probes, decoders, the video thread); one stuck on a file the kernel never answers must not
// keep the program alive, nor its single-instance socket, after the operator chose Exit.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform
{

class ExitWatchdog
{
public:
    ExitWatchdog() = default;
    // Disarms and returns: the process ended its teardown in time.
    ~ExitWatchdog();
    ExitWatchdog(const ExitWatchdog &) = delete;
    ExitWatchdog &operator=(const ExitWatchdog &) = delete;

    // From now, the process ends with `status` after `limit` unless this object is destroyed
    // first. Once only.
    void arm(std::chrono::milliseconds limit, int status);

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace platform
