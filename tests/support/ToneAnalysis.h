#pragma once
// What a capture of the mixed output holds (interleaved float stereo at 44100 Hz, as the engine's
// capture and SDL's disk driver give it), read from its left side: the engine's tests on the
// manual clock and the tests of the running program listen with the same ears.
#include <cstddef>
#include <utility>
#include <vector>

namespace zvtest
{

// The capture as one sound, from the first sample above `threshold` to the last.
struct Sound {
    bool heard = false; // some sample is above the threshold
    float peak = 0;
    double seconds = 0;
    double hz = 0; // from the zero crossings
};
Sound soundOf(const std::vector<float> &stereo, float threshold = 0.05f);

struct Tone {
    double hz;
    double seconds;
};
struct ToneRules {
    // A stretch shorter than this (a window or two where one tone meets the next, a codec's first
    // frame, a breath of silence) counts for neither side; 0 keeps every stretch.
    double bridged = 0.1;
    // The shortest stretch that counts as a tone.
    double shortest = 0.2;
};
// The tones in order: 25 ms windows, each with its frequency from the zero crossings;
// neighbouring windows of about the same frequency are one tone, counted over its whole stretch;
// silence ends one.
std::vector<Tone> tonesHeard(const std::vector<float> &stereo, ToneRules rules = {});

// Peaks over 50 ms windows.
std::vector<float> envelope(const std::vector<float> &stereo);
// The first and the last window of an envelope above `level`; first > last when none is.
std::pair<size_t, size_t> loudWindows(const std::vector<float> &envelope, float level = 0.05f);

// How strongly each 50 ms window holds frequency hz (Goertzel): about the amplitude of a sine of
// that frequency, whatever else sounds with it.
std::vector<double> strengthOf(const std::vector<float> &stereo, double hz);

// The stretches (first and last window) in which a strength is at least `at`, short breaks
// bridged; a window or two alone is the click of a tone starting elsewhere, not this frequency.
std::vector<std::pair<size_t, size_t>> heardStretches(const std::vector<double> &strength, double at = 0.03);

} // namespace zvtest
