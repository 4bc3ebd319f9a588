#include "audio/Damp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace audio
{

namespace
{
constexpr int kWindow = kRate / 50; // 20 ms: the step of the rise
// The glide's factor per frame.
const float kGlideFactor = std::pow(10.0f, Damp::kGlideDbPer10ms / 20.0f / (kRate / 100));
} // namespace

void Damp::setParams(const DampParams &params, bool glide)
{
    params_ = params;
    gain_ = params.gain;
    hold_ = 0;
    windowPeak_ = lastWindowPeak_ = 0.0f;
    windowFill_ = 0;
    releasing_ = false;
    gliding_ = glide && heard_ != gain_;
    if (!glide)
        heard_ = gain_;
}

void Damp::release()
{
    releasing_ = true;
    gliding_ = heard_ != 1.0f;
}

float Damp::glideToward(float law)
{
    if (heard_ < law) {
        float up = heard_ * kGlideFactor;
        if (params_.rate > 0.0f)
            up = std::min(up, heard_ + params_.rate / kWindow);
        heard_ = std::min(up, law);
    } else {
        heard_ = std::max(heard_ / kGlideFactor, law);
    }
    gliding_ = heard_ != law;
    return heard_;
}

void Damp::process(float *frames, int count)
{
    const bool left = params_.channel == -1 || (params_.channel & 1);
    const bool right = params_.channel == -1 || (params_.channel & 2);
    if (!left && !right) { // acts on no side: nothing heard to glide
        gliding_ = false;
        heard_ = releasing_ ? 1.0f : gain_;
        return;
    }
    const float target = params_.target;
    const float ceiling = params_.quiet > 0 ? target / params_.quiet : std::numeric_limits<float>::max();
    const float step = params_.rate / kWindow;
    const auto holdFrames = static_cast<std::int64_t>(std::max(0.0f, params_.delay) * kRate);

    for (int i = 0; i < count; ++i) {
        float *f = frames + 2 * i;
        if (releasing_) {
            const float g = gliding_ ? glideToward(1.0f) : 1.0f;
            if (left)
                f[0] *= g;
            if (right)
                f[1] *= g;
            continue;
        }
        float peak = 0.0f;
        if (left)
            peak = std::fabs(f[0]);
        if (right)
            peak = std::max(peak, std::fabs(f[1]));
        windowPeak_ = std::max(windowPeak_, peak);

        // At (or within a hair of) the target the limiter is at work: the hold starts over, so
        // the gain rises only once the loud passage is `delay` behind.
        if (peak > 0.0f && peak * gain_ >= target * 0.999f) {
            if (peak * gain_ > target)
                gain_ = target / peak;
            hold_ = holdFrames;
        } else if (hold_ > 0) {
            --hold_;
        } else {
            const float recent = std::max(windowPeak_, lastWindowPeak_);
            // Quiet input (pauses, noise floor) is never pulled up.
            if (recent > 0.0f && recent >= params_.quiet) {
                const float limit = std::min(target / recent, ceiling);
                if (gain_ < limit)
                    gain_ = std::min(gain_ + step, limit);
            }
        }
        const float g = gliding_ ? glideToward(gain_) : (heard_ = gain_);
        if (left)
            f[0] *= g;
        if (right)
            f[1] *= g;

        if (++windowFill_ == kWindow) {
            lastWindowPeak_ = windowPeak_;
            windowPeak_ = 0.0f;
            windowFill_ = 0;
        }
    }
}

} // namespace audio
