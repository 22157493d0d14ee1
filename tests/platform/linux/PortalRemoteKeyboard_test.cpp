// services: kwin atspi
// The remote keyboard against the desktop portal of a headless KWin.
#include "platform/linux/PortalRemoteKeyboard.h"

#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <csignal>

// The session belongs to the portal: once it is gone, so is the keyboard, and the next
// request opens another.
TEST(RemoteKeyboard, APortalThatGoesAwayTakesTheKeyboardAndTheNextRequestOpensAnother)
{
    OMBRIX_REQUIRE_SERVICE("kwin");
    testenv::freshXdgHome();
    PortalRemoteKeyboard keyboard(DesktopSession::Kind::kwinWayland);
    int changes = 0;
    QObject::connect(&keyboard, &RemoteKeyboard::stateChanged, [&] { ++changes; });
    keyboard.request();
    ASSERT_TRUE(
        testenv::waitFor([&] { return keyboard.state() == RemoteKeyboard::State::granted; }));
    EXPECT_EQ(keyboard.portalVersion(), 1u); // no grant to keep on this portal
    EXPECT_FALSE(keyboard.sessionHandle().isEmpty());
    keyboard.request();    // already granted: nothing asked
    EXPECT_EQ(changes, 2); // asking, granted

    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusReply<uint> pid = bus.interface()->servicePid(PortalRemoteKeyboard::portalService);
    ASSERT_TRUE(pid.isValid());
    ASSERT_EQ(::kill(pid_t(pid.value()), SIGTERM), 0);
    ASSERT_TRUE(testenv::waitFor([&] { return keyboard.state() == RemoteKeyboard::State::idle; }));
    EXPECT_TRUE(keyboard.sessionHandle().isEmpty());

    keyboard.request();
    EXPECT_TRUE(testenv::waitFor([&] { return keyboard.state() == RemoteKeyboard::State::granted; },
                                 15000));
}
