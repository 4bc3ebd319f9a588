#pragma once
// Peak of the last ~20 ms per side, fed by the audio thread and read under the device lock.
#include <algorithm>
#include <cmath>

namespace audio
{

class LevelMeter
{
public:
    void add(float l, float r)
    {
        curL_ = std::max(curL_, std::fabs(l));
        curR_ = std::max(curR_, std::fabs(r));
        if (++fill_ == kBlock) {
            prevL_ = curL_;
            prevR_ = curR_;
            curL_ = curR_ = 0.0f;
            fill_ = 0;
        }
    }
    void reset() { curL_ = curR_ = prevL_ = prevR_ = 0.0f, fill_ = 0; }
    float left() const { return std::max(curL_, prevL_); }
    float right() const { return std::max(curR_, prevR_); }

private:
    static constexpr int kBlock = 882; // 20 ms; the block being filled adds to the last full one
    float curL_ = 0, curR_ = 0, prevL_ = 0, prevR_ = 0;
    int fill_ = 0;
};

} // namespace audio
