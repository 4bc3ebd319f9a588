#pragma once
// Fixed-size single-producer single-consumer queue of notices: the audio callback pushes without
// allocating, the notice thread pops. A full queue drops the notice (it holds hundreds).
#include "audio/System.h"

#include <array>
#include <atomic>

namespace audio
{

class NoticeQueue
{
public:
    bool push(const Notice &n)
    {
        const auto w = write_.load(std::memory_order_relaxed);
        if (w - read_.load(std::memory_order_acquire) >= items_.size())
            return false;
        items_[w % items_.size()] = n;
        write_.store(w + 1, std::memory_order_release);
        return true;
    }
    std::uint64_t written() const { return write_.load(std::memory_order_relaxed); }
    bool pop(Notice &n)
    {
        const auto r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire))
            return false;
        n = items_[r % items_.size()];
        read_.store(r + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<Notice, 512> items_{};
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
};

} // namespace audio
