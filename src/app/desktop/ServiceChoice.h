#pragma once
// Which implementation serves each desktop interface, by the kind of session the application
// runs in. Decided once at start; `DesktopServices` builds what it names. An X11 session (and
// a user who forces Qt's X11 platform in a Wayland session) keeps the X11 services whole; a
// Wayland session takes what its compositor offers, since XInput2, XTest and the window
// manager's hints reach only X clients there.
#include "platform/DesktopSession.h"

struct ServiceChoice
{
    // Where the shortcut's keys come from.
    enum class Keys {
        xinput,          // raw key events of the X server
        portalShortcuts, // the GlobalShortcuts portal's activations
    };
    // What types the paste chord and single keys.
    enum class Typing {
        xtest,          // synthetic keys of the X server
        portalKeyboard, // the RemoteDesktop portal's keyboard, by keysym
    };
    // What holds the clipboard and the primary selection without the keyboard focus.
    enum class Clipboard {
        qt,          // Qt's own clipboard (the X selections)
        dataControl, // the compositor's data-control protocol
        mutter,      // mutter's remote-desktop session (GNOME offers no data-control)
    };
    // Who says which application is in front.
    enum class FrontApp {
        ewmh,       // the window manager's _NET_ACTIVE_WINDOW
        kwinScript, // a script of ours inside KWin
        atspi,      // the accessibility bus's active window
    };
    // How the pill keeps the focus where it is.
    enum class Overlay {
        qtFlags,    // Qt window flags, which an X window manager honours
        kwinScript, // KWin told through the script to never focus it and to keep it above
    };
    // The desk the helper CLI drives.
    enum class HelperDesk {
        x11,  // EWMH and XTest
        kwin, // the KWin script and the portal keyboard
    };

    Keys keys = Keys::xinput;
    Typing typing = Typing::xtest;
    Clipboard clipboard = Clipboard::qt;
    FrontApp frontApp = FrontApp::ewmh;
    Overlay overlay = Overlay::qtFlags;
    HelperDesk helperDesk = HelperDesk::x11;
    bool operator==(const ServiceChoice&) const = default;

    static ServiceChoice forSession(const DesktopSession& session);
};
