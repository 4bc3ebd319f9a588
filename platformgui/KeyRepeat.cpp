#include "platformgui/KeyRepeat.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace platform
{

bool useDetectableAutoRepeat()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}

} // namespace platform
