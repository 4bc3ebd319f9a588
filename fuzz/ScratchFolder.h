#pragma once
// Where the fuzz targets put the files they make: memory when the system has it, since the
// writers fsync every save.
#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString scratchFolder()
{
    static const QString folder =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return folder;
}
