#pragma once
// File names are bytes, most of them UTF-8. A name that is not UTF-8 is held in a QString with
// each byte that forms no UTF-8 as U+DC80 + its value (Python's "surrogateescape"), so it goes
// back to the very same bytes. Qt's own file classes cannot reach such a name (QDir leaves it
// out, QFile::encodeName writes other bytes): names read from a folder come through decodePath,
// and paths go to the system and FFmpeg through encodePath.
#include <QByteArray>
#include <QString>

namespace platform
{

QString decodePath(const QByteArray &bytes);
// For a path that came from valid UTF-8 this is QFile::encodeName.
QByteArray encodePath(const QString &path);

} // namespace platform
