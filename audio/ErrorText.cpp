/*
 * Turns audio error codes into message text. For FileOpen with a path, it opens the file again
 * through the platform's regular-file open and reports that open's status, so the text describes
 * the file as it stands now; if that open succeeds or no path is given, a general sentence is
 * used.
 */
#include "audio/ErrorText.h"

#include "platform/FileNames.h"
#include "platform/SafeOpen.h"

namespace audio
{

QString errorText(Error e, const QString &path)
{
    switch (e) {
    case Error::Ok:
        return QStringLiteral("No error");
    case Error::Memory:
        return QStringLiteral("Out of memory");
    case Error::FileOpen:
        // The engine opened through the safe open; asking it again names the cause.
        if (!path.isEmpty()) {
            // encodePath turns the QString into the bytes openRegularFile takes; the handle is
            // dropped at once, only its status is kept.
            const platform::OpenStatus s = platform::openRegularFile(platform::encodePath(path)).status;
            if (s != platform::OpenStatus::Ok)
                return platform::openStatusText(s);
        }
        // Reached when the path is empty or the file now opens; the cause cannot then be named.
        return QStringLiteral("The file cannot be opened");
    case Error::Driver:
        return QStringLiteral("The output device cannot be started");
    case Error::Handle:
        return QStringLiteral("Invalid handle");
    case Error::Position:
        return QStringLiteral("Position out of range");
    case Error::Init:
        return QStringLiteral("The device is not initialised");
    case Error::Already:
        return QStringLiteral("The device is already initialised");
    case Error::IllegalParam:
        return QStringLiteral("Illegal parameter");
    case Error::Device:
        return QStringLiteral("No such device");
    case Error::NotPlaying:
        return QStringLiteral("The stream is not playing");
    case Error::NotAvailable:
        return QStringLiteral("Not available");
    case Error::FileFormat:
        return QStringLiteral("Unreadable format");
    case Error::Codec:
        return QStringLiteral("Unsupported codec");
    case Error::Unknown:
        // Unknown falls out of the switch to the shared text at the end.
        break;
    }
    return QStringLiteral("Unknown error");
}

QString errorText(int code, const QString &path)
{
    // A code that names no enumerator matches no case and gives "Unknown error".
    return errorText(static_cast<Error>(code), path);
}

} // namespace audio
