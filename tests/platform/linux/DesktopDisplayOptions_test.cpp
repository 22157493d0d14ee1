// services: dbus x11
// Display preferences from a desktop portal played on the private session bus (current and
// older portals, changes while running, no portal at all), and the compositor check against
// the X server.
#include "TestEnv.h"
#include "platform/linux/DesktopDisplayOptions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMap>
#include <QWidget>

#include <X11/Xlib.h>

namespace {

using Key = std::pair<QString, QString>;

// The portal's settings interface. An older portal lacks ReadOne; its Read wraps the value
// in a second variant.
class Portal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit Portal(bool hasReadOne)
        : hasReadOne(hasReadOne)
    {}
    QMap<Key, QVariant> values;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key)
    {
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne"));
            return {};
        }
        const auto value = find(nameSpace, key);
        return value ? QDBusVariant(*value) : QDBusVariant();
    }
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        const auto value = find(nameSpace, key);
        return value ? QDBusVariant(QVariant::fromValue(QDBusVariant(*value))) : QDBusVariant();
    }

Q_SIGNALS:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    std::optional<QVariant> find(const QString& nameSpace, const QString& key)
    {
        const auto it = values.constFind({nameSpace, key});
        if (it != values.constEnd())
            return *it;
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("no such setting"));
        return std::nullopt;
    }

    bool hasReadOne;
};

const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

// The portal answers on a connection of its own, as another process would.
struct PortalTest : ::testing::Test
{
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("dbus");
        ASSERT_FALSE(portalOwned()) << "a portal is already on the bus";
    }
    // The bus drops a closed connection's names only once it has seen the close, which is
    // after disconnectFromBus returns: the next test would find the name still taken (or
    // read a portal that is gone). The name is released first, and the test waits until
    // the bus says nobody owns it.
    void TearDown() override
    {
        QDBusConnection bus(connectionName);
        if (bus.isConnected())
            bus.unregisterService(QString::fromLatin1(DesktopDisplayOptions::portalService));
        QDBusConnection::disconnectFromBus(connectionName);
        EXPECT_TRUE(testenv::waitFor([] { return !portalOwned(); }, 30000));
    }
    static bool portalOwned()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(DesktopDisplayOptions::portalService));
    }

    void publish(Portal& portal)
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        ASSERT_TRUE(bus.registerObject(
            QString::fromLatin1(DesktopDisplayOptions::portalPath), &portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(bus.registerService(QString::fromLatin1(DesktopDisplayOptions::portalService)));
    }

    const QString connectionName = QStringLiteral("portal");
};

TEST_F(PortalTest, PreferencesComeFromThePortalAndFollowItsChanges)
{
    Portal portal(true);
    portal.values[{gnome, QStringLiteral("enable-animations")}] = false;
    portal.values[{appearance, QStringLiteral("contrast")}] = 1u;
    publish(portal);

    DesktopDisplayOptions options;
    ASSERT_TRUE(testenv::waitFor([&] { return options.settled(); }));
    EXPECT_TRUE(options.current().reduceMotion);
    EXPECT_TRUE(options.current().increaseContrast);
    EXPECT_FALSE(options.current().reduceTransparency);

    Q_EMIT portal.SettingChanged(gnome, QStringLiteral("enable-animations"), QDBusVariant(true));
    Q_EMIT portal.SettingChanged(appearance, QStringLiteral("contrast"), QDBusVariant(0u));
    EXPECT_TRUE(testenv::waitFor(
        [&] { return !options.current().reduceMotion && !options.current().increaseContrast; }));
}

TEST_F(PortalTest, AnOlderPortalIsReadThroughRead)
{
    Portal portal(false);
    portal.values[{gnome, QStringLiteral("enable-animations")}] = false;
    portal.values[{gnomeA11y, QStringLiteral("high-contrast")}] = true;
    publish(portal);

    DesktopDisplayOptions options;
    ASSERT_TRUE(testenv::waitFor([&] { return options.settled(); }));
    EXPECT_TRUE(options.current().reduceMotion);
    EXPECT_TRUE(options.current().increaseContrast);
}

TEST_F(PortalTest, WithoutAPortalTheDefaultsHold)
{
    DesktopDisplayOptions options;
    ASSERT_TRUE(testenv::waitFor([&] { return options.settled(); }));
    EXPECT_FALSE(options.current().reduceMotion);
    EXPECT_FALSE(options.current().increaseContrast);

    // A wrongly typed value is ignored, not read as false.
    Portal portal(true);
    portal.values[{gnome, QStringLiteral("enable-animations")}] = QStringLiteral("no");
    publish(portal);
    DesktopDisplayOptions typed;
    ASSERT_TRUE(testenv::waitFor([&] { return typed.settled(); }));
    EXPECT_FALSE(typed.current().reduceMotion);
}

TEST(Compositor, TranslucentWindowsOnlyWhileACompositorOwnsItsSelection)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QDBusConnection noBus{QString()};
    DesktopDisplayOptions options(noBus);
    EXPECT_FALSE(options.current().translucentWindows); // Xvfb alone composites nothing

    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11->display();
    QWidget owner;
    owner.winId();
    const Atom selection = XInternAtom(
        display, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(display))).c_str(), False);
    XSetSelectionOwner(display, selection, owner.winId(), CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(options.current().translucentWindows);
    XSetSelectionOwner(display, selection, 0, CurrentTime);
    XSync(display, False);
}

} // namespace

#include "DesktopDisplayOptions_test.moc"
