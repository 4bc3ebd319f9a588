#pragma once
// Sound files made at test time: exact PCM WAVs written here, compressed files made by ffmpeg,
// and ffmpeg as the oracle for what a file decodes to.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace audiotest
{

// One interleaved frame of 16-bit samples for frame index i.
using FrameFn = std::function<void(std::int64_t i, std::int16_t &left, std::int16_t &right)>;

QByteArray wavBytes(std::int64_t frames, const FrameFn &fn, int rate = 44100, int formatTag = 1);
QString writeWav(const QString &path, std::int64_t frames, const FrameFn &fn, int rate = 44100);

FrameFn sine(double hz, double amplitude);                  // both sides
FrameFn square(double hz, double leftAmp, double rightAmp); // full scale = 1.0
FrameFn constant(double value);                             // DC on both sides, shows gains exactly
FrameFn silence();
// Left carries frame index mod 20000, right its negative: a seek target reads back exactly.
FrameFn counter();

// Runs ffmpeg with args; fails the test when ffmpeg is missing or fails.
bool ffmpeg(const QStringList &args, QByteArray *out = nullptr);
// A VBR MP3 from FFmpeg's MP3 encoder.
QString makeVbrMp3(const QString &path, double seconds);
// Frames the file decodes to at 44100 Hz stereo, according to ffmpeg.
std::int64_t oracleFrames(const QString &path);

} // namespace audiotest
