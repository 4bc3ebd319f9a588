#pragma once
// The damping effect (automatic gain control) of a stream; runs on the audio thread.
#include "audio/System.h"

#include <cstdint>

namespace audio
{

class Damp
{
public:
    // New parameters restart the gain at params.gain. With glide (the stream is on the air) the
    // gain heard moves there from where it is instead of stepping: down at kGlideDbPer10ms, up at
    // the effect's own rise rate and never faster than that.
    void setParams(const DampParams &params, bool glide = false);
    const DampParams &params() const { return params_; }
    // Takes the effect off a stream on the air: the gain heard returns to 1 at the glide's pace;
    // released() then tells that the effect no longer acts.
    void release();
    bool released() const { return releasing_ && !gliding_; }

    // Applies the gain in place to interleaved stereo frames.
    void process(float *frames, int count);

    static constexpr float kGlideDbPer10ms = 0.8f;

private:
    float glideToward(float law);

    DampParams params_;
    float gain_ = 1.0f;  // what the effect's rule asks for
    float heard_ = 1.0f; // what is applied: gain_, or on its way there after a change
    bool gliding_ = false;
    bool releasing_ = false;
    std::int64_t hold_ = 0;       // frames left before the gain may rise again
    float windowPeak_ = 0.0f;     // peak of the running 20 ms window
    float lastWindowPeak_ = 0.0f; // peak of the window before it
    int windowFill_ = 0;
};

} // namespace audio
