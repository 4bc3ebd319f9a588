#pragma once
// The left side of what a device plays, gathered by the sound engine's output tap on its audio
// thread and read by the test under the same lock.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace zvtest
{

class LeftChannelTap
{
public:
    // For the engine's setOutputTap; take the tap off before this goes.
    std::function<void(const float *frames, int count)> tap()
    {
        return [this](const float *frames, int count) {
            std::lock_guard<std::mutex> lock(m_);
            for (int i = 0; i < count; ++i)
                left_.push_back(frames[2 * i]);
        };
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return left_.size();
    }
    std::vector<float> samples() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return left_;
    }

private:
    mutable std::mutex m_;
    std::vector<float> left_;
};

} // namespace zvtest
