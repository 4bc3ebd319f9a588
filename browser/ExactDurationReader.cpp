/*
 * Registers one reader with the media probe for each audio extension. The reader measures the file
 * with audio::exactLength, honouring the cancel flag, and returns microseconds, or nothing when
 * the length is unknown or zero.
 */
#include "browser/ExactDurationReader.h"
#include "platform/FileNames.h"

#include "audio/FileLength.h"
#include "media/MediaProbe.h"
#include "platform/MediaKinds.h"

#include <QFile>

namespace browser
{

std::optional<qint64> exactDurationUs(const QString &path, const std::atomic<bool> *cancel)
{
    const std::optional<audio::FileLength> len =
        audio::exactLength(platform::encodePath(path).toStdString(), cancel);
    if (!len || len->samples <= 0)
        return std::nullopt;
    return qint64(len->microseconds());
}

void installExactDurationReader(media::MediaProbe &probe)
{
    // SkipEmptyParts drops the empty pieces that a doubled or trailing ';' would give.
    const QStringList extensions =
        QString::fromLatin1(mediakinds::kAudioExtensions).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &ext : extensions)
        probe.setDurationReader(ext, &exactDurationUs);
}

} // namespace browser
