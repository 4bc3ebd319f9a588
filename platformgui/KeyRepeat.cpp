/*
 * Reaches the X server through Qt's X11 native interface; without a QGuiApplication or without
 * X11, both functions do nothing and answer false or an empty set.
 */
#include "platformgui/KeyRepeat.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform
{

namespace
{

Display *x11Display()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool useDetectableAutoRepeat()
{
    Display *display = x11Display();
    if (!display)
        return false;
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}

QSet<quint32> keysHeldNow()
{
    QSet<quint32> held;
    Display *display = x11Display();
    if (!display)
        return held;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // The keymap holds one bit per key code from 0 to 255, lowest bit first in each byte; code 10,
    // for example, is bit 2 of byte 1.
    for (quint32 code = 0; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8)))
            held.insert(code);
    return held;
}

} // namespace platform
