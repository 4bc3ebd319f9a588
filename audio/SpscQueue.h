/*
 * Each side advances only its own 64-bit count; an item's slot is its count modulo N.
 */
#pragma once
// Fixed-size single-producer single-consumer queue: neither side allocates or waits. A full queue
// refuses the item.
#include <array>
#include <atomic>
#include <cstdint>

namespace audio
{

template <typename T, std::size_t N> class SpscQueue
{
public:
    bool push(const T &item)
    {
        const auto w = write_.load(std::memory_order_relaxed);
        // Counts only grow, so their difference is the number held: with N 512, write 512 and read
        // 0 is full.
        if (w - read_.load(std::memory_order_acquire) >= N)
            return false;
        items_[w % N] = item;
        // The release store publishes the item before the consumer's acquire load sees the count.
        write_.store(w + 1, std::memory_order_release);
        return true;
    }
    std::uint64_t written() const { return write_.load(std::memory_order_relaxed); }
    bool pop(T &item)
    {
        const auto r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire))
            return false;
        item = items_[r % N];
        // The slot is freed only after the copy, so the producer cannot overwrite it mid-read.
        read_.store(r + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> items_{};
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
};

} // namespace audio
