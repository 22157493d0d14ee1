#pragma once
// The pill's window on X11: frameless, above every other window, never focused, transparent
// for input, on no taskbar, and bypassing the window manager, which keeps it from placing,
// decorating, focusing or listing the window; the window moves itself where it is asked.
// Qt's window flags say all of it, so this needs no X11 library.
#include "platform/OverlayWindowPolicy.h"

class X11OverlayWindowPolicy : public OverlayWindowPolicy
{
public:
    Qt::WindowFlags windowFlags() const override
    {
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
               Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint;
    }
    void willShow(const QRect&, FrameForPointer) override {}
};
