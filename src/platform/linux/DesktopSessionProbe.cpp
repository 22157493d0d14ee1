#include "platform/linux/DesktopSessionProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <wayland-client.h>

namespace {

bool owned(const QDBusConnection& bus, const char* name)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(name));
    return reply.isValid() && reply.value();
}

DesktopSession::Signs environmentSigns()
{
    return {.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY"),
            .x11Display = qEnvironmentVariable("DISPLAY"),
            .sessionType = qEnvironmentVariable("XDG_SESSION_TYPE"),
            .qtPlatform = qEnvironmentVariable("QT_QPA_PLATFORM")};
}

} // namespace

DesktopSession probeDesktopSession()
{
    DesktopSession::Signs signs = environmentSigns();
    if (!signs.waylandDisplay.isEmpty()) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        signs.kwinOnBus = owned(bus, "org.kde.KWin");
        signs.mutterOnBus = owned(bus, "org.gnome.Mutter.DisplayConfig") ||
                            owned(bus, "org.gnome.Mutter.RemoteDesktop") ||
                            owned(bus, "org.gnome.Shell");
    }
    return DesktopSession::from(signs);
}

DesktopSession sessionFromEnvironment()
{
    return DesktopSession::from(environmentSigns());
}

bool waylandServerReachable()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}
