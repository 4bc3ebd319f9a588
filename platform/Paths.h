#pragma once
// Folders of the program on Linux. Stored folders end with "/"; "\" is accepted on reading.
#include <QString>

namespace platform
{

// Shell special folders the program asks for.
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_PERSONAL = 0x0005;

// s with "/" appended unless it already ends in a separator; "" gives "/".
QString addslash(const QString &s);
// Text after the last separator, or "--" when there is none.
QString ultima_pasta(const QString &path);
// Path of a special folder ending in "/", or "" for one we do not know.
// CSIDL_COMMON_APPDATA is the user's configuration home ($XDG_CONFIG_HOME or ~/.config).
QString pasta_especial(int csidl);
// "\" separators turned into "/".
QString toNativeSeparators(const QString &path);

// The data folder (settings file, default logs), "<config home>/Dravonel/Zorvant2/".
QString dataFolder();
// Creates the data folder when missing; false when it cannot be made.
bool ensureDataFolder();
// The folder of the program's own files (english.lng, pictures), ending in "/": the executable's
// folder in the build tree, "<prefix>/share/zorvant2/" once installed.
QString programFolder();

} // namespace platform
