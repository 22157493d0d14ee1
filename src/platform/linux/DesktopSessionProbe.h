#pragma once
// Reads the session this process runs in: its environment, and which compositor owns its
// names on the session bus.
#include "platform/DesktopSession.h"

DesktopSession probeDesktopSession();
// The environment alone, before any bus is open: enough to tell a Wayland session from an X11
// one, not which compositor runs it (a Wayland session reads as `otherWayland`).
DesktopSession sessionFromEnvironment();

// Whether the compositor named by WAYLAND_DISPLAY takes a connection (a name without a slash
// is a socket in XDG_RUNTIME_DIR, as every Wayland client reads it).
bool waylandServerReachable();
