#pragma once
// Held keys on X11: the server repeats a held key as release and press pairs, and Qt marks a
// pair as a repeat only when it has read both halves by the time it delivers the release; under
// load a repeat reaches the program as a real release and press. Asking the server for
// detectable auto-repeat makes it send repeated presses alone, so the one release is the real one.

namespace platform
{

// Asks the X server of the running program for detectable auto-repeat; false on other platforms
// or when the server refuses.
bool useDetectableAutoRepeat();

} // namespace platform
