#pragma once
// Held keys on X11: the server repeats a held key as release and press pairs, and Qt marks a
// pair as a repeat only when it has read both halves by the time it delivers the release; under
// load a repeat reaches the program as a real release and press. Asking the server for
// detectable auto-repeat makes it send repeated presses alone, so the one release is the real one.
// Those repeated presses are not marked as repeats either: a key held down in another program
// reaches ours, once it has the keyboard, as presses like any other. The server's list of keys
// down tells them apart.
#include <QSet>

namespace platform
{

// Asks the X server of the running program for detectable auto-repeat; false on other platforms
// or when the server refuses.
bool useDetectableAutoRepeat();

// The keys down at this moment, by the window system's key code (QKeyEvent::nativeScanCode());
// empty on platforms that do not say.
QSet<quint32> keysHeldNow();

} // namespace platform
