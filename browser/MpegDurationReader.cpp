/*
 * Reads an MPEG audio file's length through metadata::TMPEGaudio and registers that reader with a
 * media probe for four MPEG audio extensions.
 */
#include "browser/MpegDurationReader.h"

#include "metadata/MPEGaudio.h"
#include "platform/MediaProbe.h"

#include <cmath>

namespace browser
{

std::optional<qint64> mpegDurationUs(const QString &path)
{
    metadata::TMPEGaudio reader; // one per call: probes run on several threads
    if (!reader.ReadFromFile(path) || !reader.Valid())
        return std::nullopt;
    const double seconds = reader.Duration();
    // The negated test also rejects NaN, so zero, negative and NaN lengths all come back as
    // nothing.
    if (!(seconds > 0))
        return std::nullopt;
    return qint64(std::llround(seconds * 1e6));
}

void installMpegDurationReader(platform::MediaProbe &probe)
{
    for (const char *ext : {".mp3", ".mp2", ".mp1", ".mpa"})
        probe.setDurationReader(QString::fromLatin1(ext), &mpegDurationUs);
}

} // namespace browser
