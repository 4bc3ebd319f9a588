/*
 * Reads the tags shown for an MP3 by running the MPEG, ID3v1 and ID3v2 readers in turn on one
 * path. It also saves an edited pair of tags, turning a failed write into a message built from
 * errno.
 */
#include "FileTags.h"

#include "ID3v1.h"
#include "ID3v2.h"
#include "MPEGaudio.h"

#include "platform/FailureText.h"

#include <cerrno>

namespace metadata
{

QString corta_nulo(const QString &s)
{
    // A field read as "Abc" followed by zeros yields "Abc"; text with no zero character comes back
    // whole.
    const qsizetype at = s.indexOf(QChar(0));
    return at < 0 ? s : s.left(at);
}

FileTags le_tags(const QString &folder, const QString &name)
{
    FileTags t;
    if (!name.toLower().endsWith(QLatin1String(".mp3")))
        return t;
    const QString f = folder + name;
    TMPEGaudio mpeg;
    if (!mpeg.ReadFromFile(f) || !mpeg.Valid())
        return t;
    t.vbr = mpeg.VBR().Found;
    TID3v1 v1;
    if (v1.ReadFromFile(f) && v1.Exists()) {
        t.title = corta_nulo(v1.Title());
        t.artist = corta_nulo(v1.Artist());
        t.comment = corta_nulo(v1.Comment());
        t.album = corta_nulo(v1.Album());
        t.year = corta_nulo(v1.Year());
    }
    TID3v2 v2;
    if (v2.ReadFromFile(f) && v2.Exists()) {
        t.title = corta_nulo(v2.Title());
        t.artist = corta_nulo(v2.Artist());
        t.comment = corta_nulo(v2.Comment());
        t.composer = corta_nulo(v2.Composer());
        t.album = corta_nulo(v2.Album());
        t.track = corta_nulo(v2.TrackString());
        t.year = corta_nulo(v2.Year());
    }
    return t;
}

QString saveTags(TID3v1 &v1, TID3v2 &v2, const QString &path)
{
    const auto failed = [&path](const char *tag, int err) {
        return QStringLiteral("Unable to save the %1 tag of %2: %3")
            .arg(QLatin1String(tag), path, platform::failureText(err));
    };
    // errno is cleared before each save so the message reports the cause of that save's failure,
    // not a value left over from an earlier call.
    errno = 0;
    if (!v2.SaveToFile(path))
        return failed("ID3v2", errno);
    errno = 0;
    if (!v1.SaveToFile(path))
        return failed("ID3v1", errno);
    return {};
}

} // namespace metadata
