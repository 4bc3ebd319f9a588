#pragma once
// The damping effect (automatic gain control) of a stream; runs on the audio thread.
#include "audio/System.h"

#include <cstdint>

namespace audio
{

class Damp
{
public:
    // New parameters restart the gain at params.gain.
    void setParams(const DampParams &params);
    const DampParams &params() const { return params_; }
    float gain() const { return gain_; }

    // Applies the gain in place to interleaved stereo frames.
    void process(float *frames, int count);

private:
    DampParams params_;
    float gain_ = 1.0f;
    std::int64_t hold_ = 0;       // frames left before the gain may rise again
    float windowPeak_ = 0.0f;     // peak of the running 20 ms window
    float lastWindowPeak_ = 0.0f; // peak of the window before it
    int windowFill_ = 0;
};

} // namespace audio
