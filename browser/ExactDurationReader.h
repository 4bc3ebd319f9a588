#pragma once
// The browser's durations of sound files are the engine's exact lengths (audio::exactLength):
// header reads where they tell, FFmpeg's container figure where it is exact, a packet count
// otherwise. The probe runs them on its workers.
#include <QString>
#include <atomic>
#include <optional>

namespace media
{
class MediaProbe;
}

namespace browser
{

// Length in microseconds, or nothing when the file is no sound file the engine reads or cancel
// was set.
std::optional<qint64> exactDurationUs(const QString &path, const std::atomic<bool> *cancel = nullptr);
// Makes the probe answer every sound-file extension of the list through it.
void installExactDurationReader(media::MediaProbe &probe);

} // namespace browser
