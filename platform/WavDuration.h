#pragma once
// Length of a PCM WAV file from its RIFF header: the "fmt " chunk's frame size and rate and the
// "data" chunk's size. FFmpeg's demuxer costs several times more for the same two fields.
#include <QString>

#include <optional>

namespace platform
{

// Length in microseconds of the whole frames the data chunk holds (a data chunk cut short by the
// end of the file counts what is there). Nothing for a file this reader does not handle
// (compressed or 64-bit RIFF, big-endian, malformed), so the caller can ask FFmpeg.
std::optional<qint64> wavDurationUs(const QString &path);

struct WavFrames {
    qint64 frames = 0;
    int rate = 0;
};
// The same reading on an open descriptor (pread only), in whole frames at the file's rate.
std::optional<WavFrames> wavFrames(int fd);

// Microseconds of `frames` at `rate`; nothing when that does not fit in 64 bits.
std::optional<qint64> framesToUs(qint64 frames, int rate);

} // namespace platform
