#pragma once
// MP3 lengths for the media probe come from our own MPEG frame-header reader: it reads the
// first frame and its Xing/VBRI header instead of opening a decoder.
#include <QString>
#include <optional>

namespace platform {
class MediaProbe;
}

namespace browser
{

// Length in microseconds, or nothing when the reader does not recognise the file.
std::optional<qint64> mpegDurationUs(const QString &path);
// Makes the probe answer ".mp3" files (and the other MPEG audio layers) through it.
void installMpegDurationReader(platform::MediaProbe &probe);

} // namespace browser
