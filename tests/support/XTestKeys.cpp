/*
 * Sends fake key, button and pointer events to the X server, each followed by XSync, so the server
 * has processed them when the call returns. isOpen() must hold before the other calls, because
 * m_display is null when no display could be opened.
 */
#include "XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestKeys::XTestKeys()
    : m_display(XOpenDisplay(nullptr))
{}

XTestKeys::~XTestKeys()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void XTestKeys::sync()
{
    XSync(m_display, False);
}

void XTestKeys::press(quint8 keyCode)
{
    XTestFakeKeyEvent(m_display, keyCode, True, CurrentTime);
    sync();
}

void XTestKeys::release(quint8 keyCode)
{
    XTestFakeKeyEvent(m_display, keyCode, False, CurrentTime);
    sync();
}

void XTestKeys::tap(quint8 keyCode)
{
    press(keyCode);
    release(keyCode);
}

void XTestKeys::click(unsigned button)
{
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    sync();
}

void XTestKeys::moveTo(int x, int y)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    sync();
}

quint8 XTestKeys::keyCodeOf(unsigned long keysym)
{
    // 0 when no key carries the keysym.
    return quint8(XKeysymToKeycode(m_display, keysym));
}

void XTestKeys::remap(quint8 keyCode, unsigned long keysym)
{
    KeySym syms[1] = {keysym};
    XChangeKeyboardMapping(m_display, keyCode, 1, syms, 1);
    sync();
}
