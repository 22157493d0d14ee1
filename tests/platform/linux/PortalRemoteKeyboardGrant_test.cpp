// services: dbus
// The remote keyboard against a remote-desktop portal of the second version played by the
// test on its private bus: the grant kept between runs, a stale grant forgotten, the user's
// refusal, and the session closed by the desktop. (The portals installed here are of the
// first version and never close a session on their own.)
#include "platform/linux/PortalRemoteKeyboard.h"

#include "core/settings/Settings.h"

#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>

namespace {

// Answers CreateSession, SelectDevices and Start as a portal does: the method returns the
// request's path, the answer comes as that request's Response signal.
class FakePortal : public QDBusVirtualObject
{
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {}

    // What the next Start answers: 0 granted, 1 refused by the user, 2 failed.
    uint startAnswer = 0;
    bool keyboardOffered = true;
    QString tokenToGive = QStringLiteral("grant-1");
    QVariantMap lastSelect;
    QList<quint32> keysyms;
    QString session;
    int starts = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == u"GetAll") {
            const QVariantMap props{
                {QStringLiteral("version"), uint(2)},
                {QStringLiteral("AvailableDeviceTypes"), keyboardOffered ? uint(7) : uint(2)}};
            connection.send(message.createReply(QVariant(props)));
            return true;
        }
        if (member == u"NotifyKeyboardKeysym") {
            if (args.value(3).toUInt() == 1)
                keysyms.append(quint32(args.value(2).toInt()));
            connection.send(message.createReply());
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(message.service().mid(1).replace(u'.', u'_'),
                                        options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        uint code = 0;
        QVariantMap results;
        if (member == u"CreateSession") {
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(message.service().mid(1).replace(u'.', u'_'),
                               options.value(QStringLiteral("session_handle_token")).toString());
            results.insert(QStringLiteral("session_handle"), session);
        } else if (member == u"SelectDevices") {
            lastSelect = options;
        } else if (member == u"Start") {
            ++starts;
            code = startAnswer;
            if (code == 0) {
                results.insert(QStringLiteral("devices"), uint(1));
                results.insert(QStringLiteral("restore_token"), tokenToGive);
            }
        }
        QDBusMessage response = QDBusMessage::createSignal(
            handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        m_bus.send(response);
        return true;
    }

    void closeSession()
    {
        m_bus.send(QDBusMessage::createSignal(
            session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed")));
    }

private:
    QDBusConnection m_bus;
};

struct Grant : ::testing::Test
{
    std::unique_ptr<QDBusConnection> portalBus;
    std::unique_ptr<FakePortal> portal;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("dbus");
        testenv::freshXdgHome();
        static int n = 0;
        portalBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-portal-%1").arg(++n)));
        portal = std::make_unique<FakePortal>(*portalBus);
        ASSERT_TRUE(
            portalBus->registerVirtualObject(PortalRemoteKeyboard::portalPath, portal.get()));
        ASSERT_TRUE(portalBus->registerService(PortalRemoteKeyboard::portalService));
    }
    void TearDown() override
    {
        if (!portalBus)
            return;
        portalBus->unregisterService(PortalRemoteKeyboard::portalService);
        portalBus->unregisterObject(PortalRemoteKeyboard::portalPath);
        QDBusConnection::disconnectFromBus(portalBus->name());
    }
    static bool reaches(PortalRemoteKeyboard& keyboard, RemoteKeyboard::State state)
    {
        return testenv::waitFor([&] { return keyboard.state() == state; });
    }
};

} // namespace

TEST_F(Grant, TheGrantIsKeptAndOfferedAgainOnTheNextRun)
{
    {
        PortalRemoteKeyboard first(DesktopSession::Kind::kwinWayland);
        first.request();
        ASSERT_TRUE(reaches(first, RemoteKeyboard::State::granted));
        EXPECT_EQ(portal->lastSelect.value("persist_mode").toUInt(), 2u);
        EXPECT_FALSE(portal->lastSelect.contains("restore_token"));
        EXPECT_EQ(Settings::remoteDesktopRestoreToken.get(), u"grant-1");
    }
    // A later run shows the grant; the portal hands a fresh one for the run after.
    portal->tokenToGive = QStringLiteral("grant-2");
    PortalRemoteKeyboard second(DesktopSession::Kind::kwinWayland);
    second.request();
    ASSERT_TRUE(reaches(second, RemoteKeyboard::State::granted));
    EXPECT_EQ(portal->lastSelect.value("restore_token").toString(), u"grant-1");
    EXPECT_EQ(Settings::remoteDesktopRestoreToken.get(), u"grant-2");
}

TEST_F(Grant, ARefusalIsDeclinedAndAStaleGrantIsForgotten)
{
    Settings::remoteDesktopRestoreToken.set(QStringLiteral("revoked"));
    portal->startAnswer = 1;
    PortalRemoteKeyboard keyboard(DesktopSession::Kind::gnomeWayland);
    EXPECT_TRUE(keyboard.asksTheUser());
    keyboard.request();
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::declined));
    EXPECT_EQ(portal->starts, 1); // the user's answer is not asked again on its own
    EXPECT_EQ(Settings::remoteDesktopRestoreToken.get(), std::nullopt);
    keyboard.sendKeysym('v', true);
    EXPECT_TRUE(portal->keysyms.isEmpty());

    // Asked again only on request, this time without the forgotten grant.
    portal->startAnswer = 0;
    keyboard.request();
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::granted));
    EXPECT_FALSE(portal->lastSelect.contains("restore_token"));
}

TEST_F(Grant, TheDesktopClosingTheSessionTakesTheKeyboardBack)
{
    PortalRemoteKeyboard keyboard(DesktopSession::Kind::gnomeWayland);
    keyboard.request();
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::granted));
    // mutter's new keyboard loses its first key: a Shift that types nothing goes first.
    EXPECT_TRUE(testenv::waitFor([&] { return !portal->keysyms.isEmpty(); }));
    EXPECT_EQ(portal->keysyms, QList<quint32>{PortalRemoteKeyboard::shiftKeysym});

    portal->closeSession();
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::idle));
    keyboard.sendKeysym('v', true);
    keyboard.request();
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::granted));
    EXPECT_EQ(portal->starts, 2);
    EXPECT_FALSE(portal->keysyms.contains('v')); // nothing typed while there was no session
}

// A desktop without the portal, or whose portal lends no keyboard, has no keyboard to give.
TEST_F(Grant, NoPortalOrNoKeyboardIsUnavailable)
{
    portal->keyboardOffered = false;
    PortalRemoteKeyboard keyboard(DesktopSession::Kind::kwinWayland);
    keyboard.request();
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::unavailable));
    EXPECT_EQ(portal->starts, 0);

    // The portal leaves the bus; the keyboard hears of it with this watcher.
    QDBusServiceWatcher gone(PortalRemoteKeyboard::portalService, QDBusConnection::sessionBus(),
                             QDBusServiceWatcher::WatchForUnregistration);
    bool left = false;
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, [&] { left = true; });
    TearDown();
    portalBus.reset();
    ASSERT_TRUE(testenv::waitFor([&] { return left; }));
    keyboard.request();
    EXPECT_EQ(keyboard.state(), RemoteKeyboard::State::asking);
    ASSERT_TRUE(reaches(keyboard, RemoteKeyboard::State::unavailable));
}
