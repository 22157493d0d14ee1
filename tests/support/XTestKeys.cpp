#include "XTestKeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestKeys::XTestKeys()
    : display(XOpenDisplay(nullptr))
{}

XTestKeys::~XTestKeys()
{
    if (display)
        XCloseDisplay(display);
}

void XTestKeys::sync()
{
    XSync(display, False);
}

void XTestKeys::press(quint8 keyCode)
{
    XTestFakeKeyEvent(display, keyCode, True, CurrentTime);
    sync();
}

void XTestKeys::release(quint8 keyCode)
{
    XTestFakeKeyEvent(display, keyCode, False, CurrentTime);
    sync();
}

void XTestKeys::tap(quint8 keyCode)
{
    press(keyCode);
    release(keyCode);
}

void XTestKeys::click(unsigned button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    sync();
}

quint8 XTestKeys::keyCodeOf(unsigned long keysym)
{
    return quint8(XKeysymToKeycode(display, keysym));
}

void XTestKeys::remap(quint8 keyCode, unsigned long keysym)
{
    KeySym syms[1] = {keysym};
    XChangeKeyboardMapping(display, keyCode, 1, syms, 1);
    sync();
}
