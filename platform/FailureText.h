#pragma once
// The words a message gives for why a file operation failed, after its code or the file's name;
// one table, so every message names a cause the same way.
#include <QString>

namespace platform
{

// The cause of a failed system call by its errno: "File not found", "Permission denied",
// "No space left on device" ... (0: "Unknown cause").
QString failureText(int err);

} // namespace platform
