#pragma once
// The kind of graphical session the application runs in, read once at start. The desktop
// services, and the texts that say what the session allows, follow it.
#include <QString>

struct DesktopSession
{
    enum class Kind {
        none,         // no display at all
        x11,          // an X server (the X11 road, whatever the desktop)
        kwinWayland,  // a Plasma session: KWin as Wayland compositor
        gnomeWayland, // a GNOME session: mutter (or GNOME Shell) as Wayland compositor
        otherWayland, // another Wayland compositor
    };
    Kind kind = Kind::x11;
    // The GlobalShortcuts portal's version, 0 where the session has none (GNOME 43, and
    // every X11 session, where it is not asked for).
    uint globalShortcutsVersion = 0;

    bool isWayland() const
    {
        return kind == Kind::kwinWayland || kind == Kind::gnomeWayland ||
               kind == Kind::otherWayland;
    }
    bool hasGlobalShortcutsPortal() const { return globalShortcutsVersion > 0; }
    // A GNOME Wayland session without that portal: shortcuts are GNOME's own keybindings,
    // which run `ombrix --toggle` and its kin.
    bool needsDesktopKeybindings() const
    {
        return kind == Kind::gnomeWayland && !hasGlobalShortcutsPortal();
    }
    bool operator==(const DesktopSession&) const = default;

    // What the session's environment and bus say. `waylandDisplay`, `x11Display` and
    // `sessionType` are WAYLAND_DISPLAY, DISPLAY and XDG_SESSION_TYPE; `qtPlatform` is
    // QT_QPA_PLATFORM (a user who forces "xcb" takes the X11 road through Xwayland); the two
    // owners say whether the compositor's names are on the session bus.
    struct Signs
    {
        QString waylandDisplay = {};
        QString x11Display = {};
        QString sessionType = {};
        QString qtPlatform = {};
        bool kwinOnBus = false;
        bool mutterOnBus = false;
    };
    static DesktopSession from(const Signs& signs);
};
