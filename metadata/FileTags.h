#pragma once
// le_tags: the tags of one file as cart captions and the cart table need them. Each call reads
// with readers of its own, so carts can be filled on a worker while the tag window holds a file.
// saveTags: both tags of one file written in the order that keeps them agreeing.
#include <QString>

namespace metadata
{

struct FileTags {
    QString title, artist, composer, comment, album, track, year;
    bool vbr = false; // the file carries a Xing or VBRI header: open it with the pre-scan
};

// The text before the first zero character.
QString corta_nulo(const QString &s);

// Tags of folder + name: empty unless it is an ".mp3" the MPEG reader accepts; the ID3v1 values,
// replaced by the ID3v2 ones (empty ones too) when the file has an ID3v2 tag.
FileTags le_tags(const QString &folder, const QString &name);

class TID3v1;
class TID3v2;

// Saves v2 into path and then, only once that is saved, v1: a failure never leaves the short
// tag holding what the full one does not. "" when both are saved, else which tag, the file and
// the cause.
QString saveTags(TID3v1 &v1, TID3v2 &v2, const QString &path);

} // namespace metadata
