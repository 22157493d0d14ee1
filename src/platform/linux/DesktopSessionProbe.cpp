/*
 * Collects signs of the desktop session and lets DesktopSession::from() judge them.
 * probeDesktopSession() adds answers from the session bus to the environment variables and can
 * block on them, while sessionFromEnvironment() uses the variables alone. waylandServerReachable()
 * instead tests whether a connection to the compositor can be made.
 */
#include "platform/linux/DesktopSessionProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <wayland-client.h>

namespace {

bool owned(const QDBusConnection& bus, const char* name)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A failed query counts as not owned.
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(name));
    return reply.isValid() && reply.value();
}

// The GlobalShortcuts portal's `version` property; 0 when the portal (or that interface of
// it) is missing. Asking activates the portal, which a Wayland session has anyway.
uint globalShortcutsVersion(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return 0;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    // Waits up to 10000 ms, that is ten seconds, and blocks the calling thread meanwhile; a
    // timeout comes back as an error and gives 0.
    const QDBusMessage answer = bus.call(call, QDBus::Block, 10000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return 0;
    // The property arrives wrapped in a variant; a content that is no number also ends as 0.
    return answer.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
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
    // Without a Wayland display the bus is not asked, and the compositor signs keep their initial
    // values.
    if (!signs.waylandDisplay.isEmpty()) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        signs.kwinOnBus = owned(bus, "org.kde.KWin");
        // One of the three names is enough, and the queries stop at the first that is owned.
        signs.mutterOnBus = owned(bus, "org.gnome.Mutter.DisplayConfig") ||
                            owned(bus, "org.gnome.Mutter.RemoteDesktop") ||
                            owned(bus, "org.gnome.Shell");
    }
    DesktopSession session = DesktopSession::from(signs);
    // Asked only once the session is known to be Wayland, so other sessions do not start the
    // portal.
    if (session.isWayland())
        session.globalShortcutsVersion = globalShortcutsVersion(QDBusConnection::sessionBus());
    return session;
}

DesktopSession sessionFromEnvironment()
{
    return DesktopSession::from(environmentSigns());
}

bool waylandServerReachable()
{
    // Checked first because a null name makes libwayland fall back to "wayland-0" when the
    // variable is unset.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}
