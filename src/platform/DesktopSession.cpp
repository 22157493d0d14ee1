/*
 * Derives the session kind from the signs alone; globalShortcutsVersion stays 0 in every result.
 */
#include "platform/DesktopSession.h"

DesktopSession DesktopSession::from(const Signs& signs)
{
    const bool forcedX11 = signs.qtPlatform.startsWith(QLatin1String("xcb"));
    // Decided before DISPLAY is looked at, because a Wayland session with Xwayland sets both
    // variables.
    const bool wayland =
        !signs.waylandDisplay.isEmpty() && !forcedX11 && signs.sessionType != QLatin1String("x11");
    if (wayland) {
        if (signs.kwinOnBus)
            return {Kind::kwinWayland};
        if (signs.mutterOnBus)
            return {Kind::gnomeWayland};
        return {Kind::otherWayland};
    }
    if (!signs.x11Display.isEmpty())
        return {Kind::x11};
    return {Kind::none};
}
