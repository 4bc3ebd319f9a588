#pragma once
// Single-producer single-consumer ring of stereo float frames. The indices only grow, so a
// reader can tell old data from new by index alone (seeks use that).
// Producer: the stream's decoder. Consumer: the device's mixer.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

namespace audio
{

class FrameRing
{
public:
    // The frames are left unwritten: a ring of seconds is made in a click, and its pages are
    // touched by the decoder that fills them, not by the thread that makes it.
    explicit FrameRing(std::size_t frames)
        : data_(std::make_unique_for_overwrite<float[]>(frames * 2)), capacity_(frames)
    {
    }

    std::uint64_t capacity() const { return capacity_; }
    std::uint64_t writeIndex() const { return write_.load(std::memory_order_acquire); }
    std::uint64_t readIndex() const { return read_.load(std::memory_order_acquire); }
    std::uint64_t freeFrames() const { return capacity_ - (writeIndex() - readIndex()); }

    // Producer: contiguous room at the write index (at most `want` frames).
    float *writeSpan(std::uint64_t want, std::uint64_t &got)
    {
        const std::uint64_t w = write_.load(std::memory_order_relaxed);
        const std::uint64_t at = w % capacity_;
        got = std::min<std::uint64_t>({want, capacity_ - at, freeFrames()});
        return data_.get() + at * 2;
    }
    void commitWrite(std::uint64_t frames) { write_.fetch_add(frames, std::memory_order_release); }

    // Consumer: contiguous data at the read index.
    float *readSpan(std::uint64_t want, std::uint64_t &got)
    {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        const std::uint64_t at = r % capacity_;
        got = std::min<std::uint64_t>({want, capacity_ - at, writeIndex() - r});
        return data_.get() + at * 2;
    }
    void commitRead(std::uint64_t frames) { read_.fetch_add(frames, std::memory_order_release); }

    // Drops everything; only while neither side runs (a seek holds both locks).
    void discardAll() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

private:
    std::unique_ptr<float[]> data_;
    std::uint64_t capacity_;
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint64_t> read_{0};
};

} // namespace audio
