#pragma once
// le_tags: the tags of one file as cart captions and the cart table need them. Each call reads
// with readers of its own, so carts can be filled on a worker while the tag window holds a file.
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

} // namespace metadata
