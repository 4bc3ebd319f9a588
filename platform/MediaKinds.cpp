#include "platform/MediaKinds.h"

namespace mediakinds
{

bool inList(const QString &ext, const QString &list)
{
    // Every item starts with "." and ends with ";", so this is an exact membership test.
    return !ext.isEmpty() && list.contains(ext + QLatin1Char(';'));
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return name.mid(dot).toLower();
}

} // namespace mediakinds
