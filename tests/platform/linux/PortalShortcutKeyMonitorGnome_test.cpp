// services: mutter
// GNOME 43's portal has no GlobalShortcuts: the portal's key monitor says it is not available
// there, so a GNOME session is not served by it.
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "TestEnv.h"

#include <QDBusMessage>

namespace {

TEST(PortalKeyMonitorGnome, TheGnomePortalOffersNoGlobalShortcuts)
{
    OMBRIX_REQUIRE_SERVICE("mutter");
    // The portal itself answers (its RemoteDesktop), so the refusal is the missing interface's.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.RemoteDesktop") << QStringLiteral("version");
    ASSERT_EQ(QDBusConnection::sessionBus().call(get, QDBus::Block, 10000).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_FALSE(PortalShortcutKeyMonitor::available(QDBusConnection::sessionBus(), 10000));
}

} // namespace
