#pragma once
// The words a message gives after an audio error code: what the code means, and for a file that
// could not be opened, what is wrong with the file now (missing, no regular file, not readable).
#include <QString>

#include "audio/System.h"

namespace audio
{

// "Unreadable format", "No such device" ... For FileOpen with the file's path: "File not found",
// "Not a regular file", "Permission denied" as the file stands.
QString errorText(Error e, const QString &path = {});
// The same for a code as the engine's callers keep it (an int).
QString errorText(int code, const QString &path = {});

} // namespace audio
