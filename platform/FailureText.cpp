/*
 * Maps an errno value to a short English cause for file error messages. Related codes share one
 * wording, so ENOENT and ENOTDIR both read "File not found", and any code not listed falls back to
 * the C library's strerror text, decoded from the local encoding.
 */
#include "platform/FailureText.h"

#include <cerrno>
#include <cstring>

namespace platform
{

QString failureText(int err)
{
    switch (err) {
    // A zero code gets its own wording instead of strerror's text for 0.
    case 0:
        return QStringLiteral("Unknown cause");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("File not found");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case ELOOP:
        return QStringLiteral("Symbolic link loop");
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Not a regular file");
    case ENOSPC:
        return QStringLiteral("No space left on device");
    case EDQUOT:
        return QStringLiteral("Disk quota exceeded");
    case EFBIG:
        return QStringLiteral("File too large");
    case EROFS:
        return QStringLiteral("Read-only file system");
    case EIO:
        return QStringLiteral("Input/output error");
    case ENAMETOOLONG:
        return QStringLiteral("File name too long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

} // namespace platform
