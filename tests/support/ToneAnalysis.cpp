/*
 * Measures what a recording of the program's output holds: 44100 Hz interleaved stereo float
 * samples, read on the left channel only (every even index). soundOf sums up a whole buffer.
 * tonesHeard splits it into 25 ms windows of like pitch by counting zero crossings. envelope and
 * strengthOf give one value per 50 ms window, a peak or the strength of one frequency. loudWindows
 * and heardStretches then find where those values pass a level.
 */
#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>

namespace zvtest
{

Sound soundOf(const std::vector<float> &s, float threshold)
{
    Sound out;
    std::ptrdiff_t first = -1, last = -1, crossings = 0;
    // Steps of 2 read the left sample of each frame; the peak covers the whole buffer, not just
    // the loud part.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        out.peak = std::max(out.peak, std::fabs(s[i]));
        if (std::fabs(s[i]) > threshold) {
            if (first < 0)
                first = std::ptrdiff_t(i);
            last = std::ptrdiff_t(i);
        }
    }
    // With nothing over the threshold only the peak is filled in.
    if (first < 0)
        return out;
    for (std::ptrdiff_t i = first; i + 2 < last; i += 2)
        crossings += (s[size_t(i)] < 0) != (s[size_t(i) + 2] < 0);
    out.heard = true;
    // Interleaved indices are halved into frames: 88200 indices apart is 1 second.
    out.seconds = double(last - first) / 2.0 / 44100.0;
    // Two crossings per cycle: 880 crossings in 1 s gives 440 Hz.
    out.hz = crossings / 2.0 / out.seconds;
    return out;
}

std::vector<Tone> tonesHeard(const std::vector<float> &s, ToneRules rules)
{
    // 1102 frames make 25 ms; a 440 Hz tone gives 22 crossings in one, hence 440 Hz back.
    constexpr size_t kWindow = 2 * 1102;
    constexpr double kWindowSecs = 1102 / 44100.0;
    struct Stretch {
        double crossings = 0;
        double seconds = 0;
        double hz() const { return crossings / 2.0 / seconds; }
    };
    // a 25 ms window counts a tone's crossings to within one
    const auto alike = [](const Stretch &a, double hz) { return std::fabs(a.hz() - hz) <= 0.12 * hz + 20; };
    std::vector<Stretch> out; // a stretch of 0 crossings marks a gap
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow) {
        float p = 0;
        int crossings = 0;
        for (size_t j = i + 2; j < i + kWindow; j += 2) {
            p = std::max(p, std::fabs(s[j]));
            crossings += (s[j] < 0) != (s[j - 2] < 0);
        }
        // A window peaking under 0.01 counts as silence even if it crosses zero.
        if (p < 0.01f)
            crossings = 0;
        const double hz = crossings / 2.0 / kWindowSecs;
        // silence never joins a sound, however low
        if (!out.empty() && (crossings > 0) == (out.back().crossings > 0) && alike(out.back(), hz)) {
            out.back().crossings += crossings;
            out.back().seconds += kWindowSecs;
        } else {
            out.push_back({double(crossings), kWindowSecs});
        }
    }
    // Left in, a stretch too short to bridge would split one tone in two.
    std::vector<Stretch> merged;
    for (const Stretch &t : out) {
        // A stretch shorter than rules.bridged is dropped, so the stretches on either side of it
        // can join.
        if (t.seconds < rules.bridged)
            continue;
        if (!merged.empty() && (t.crossings > 0) == (merged.back().crossings > 0) &&
            (t.crossings == 0 || alike(merged.back(), t.hz()))) {
            merged.back().crossings += t.crossings;
            merged.back().seconds += t.seconds;
        } else {
            merged.push_back(t);
        }
    }
    std::vector<Tone> kept;
    for (const Stretch &t : merged)
        if (t.crossings > 0 && t.seconds > rules.shortest && t.hz() > 50) // a tone, not a thump
            kept.push_back({t.hz(), t.seconds});
    return kept;
}

std::vector<float> envelope(const std::vector<float> &s)
{
    std::vector<float> env;
    const size_t window = 2 * 2205;
    // 2205 frames make 50 ms; the value is the left channel's peak.
    for (size_t i = 0; i + window <= s.size(); i += window) {
        float p = 0;
        for (size_t j = i; j < i + window; j += 2)
            p = std::max(p, std::fabs(s[j]));
        env.push_back(p);
    }
    return env;
}

std::pair<size_t, size_t> loudWindows(const std::vector<float> &env, float level)
{
    // With no window over the level, first stays env.size() and last stays 0, so first > last.
    size_t first = env.size(), last = 0;
    for (size_t i = 0; i < env.size(); ++i) {
        if (env[i] > level) {
            first = std::min(first, i);
            last = i;
        }
    }
    return {first, last};
}

std::vector<double> strengthOf(const std::vector<float> &s, double hz)
{
    constexpr size_t kFrames = 2205;
    const double w = 2 * M_PI * hz / 44100.0, c = 2 * std::cos(w);
    // Hann-windowed, so a loud neighbour a hundred hertz away does not leak in.
    std::vector<double> hann(kFrames);
    for (size_t j = 0; j < kFrames; ++j)
        hann[j] = 0.5 - 0.5 * std::cos(2 * M_PI * double(j) / double(kFrames - 1));
    std::vector<double> out;
    for (size_t i = 0; i + 2 * kFrames <= s.size(); i += 2 * kFrames) {
        double a = 0, b = 0;
        for (size_t j = 0; j < kFrames; ++j) {
            // A Goertzel filter at hz over one 50 ms window of left samples.
            const double x = hann[j] * s[i + 2 * j] + c * a - b;
            b = a;
            a = x;
        }
        // The squared magnitude is a²+b²−c·a·b. Dividing by the frame count, then doubling once
        // for one side of the spectrum and once for the Hann window's half gain, puts a sine of
        // amplitude A near A.
        out.push_back(4 * std::sqrt(std::max(0.0, a * a + b * b - c * a * b)) / kFrames);
    }
    return out;
}

std::vector<std::pair<size_t, size_t>> heardStretches(const std::vector<double> &strength, double at)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < strength.size(); ++i) {
        if (strength[i] < at)
            continue;
        // Up to two weak windows between strong ones still count as one stretch.
        if (!out.empty() && i <= out.back().second + 3)
            out.back().second = i;
        else
            out.push_back({i, i});
    }
    // Stretches spanning fewer than four windows (under 200 ms) are dropped.
    std::erase_if(out, [](const auto &s) { return s.second - s.first < 3; });
    return out;
}

} // namespace zvtest
