// services: kwin atspi
// The remote keyboard against the desktop portal of a headless KWin.
#include "platform/linux/PortalRemoteKeyboard.h"
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "PortalKeyboard.h"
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

// The desktop keeps a key pressed through a session down after the session is gone, for
// every keyboard: a keyboard closed in the middle of a chord lets its keys go first, or the
// user's next shortcut would come with Control held (and match nothing).
TEST(RemoteKeyboard, AKeyboardClosedWithAKeyDownLetsItGo)
{
    OMBRIX_REQUIRE_SERVICE("kwin");
    testenv::freshXdgHome();
    PortalKeyboard user;
    ASSERT_TRUE(user.start()) << user.error().toStdString();
    const int owner = 0;
    PortalShortcutKeyMonitor shortcuts{QDBusConnection::sessionBus(), QStringLiteral("ombrixheld")};
    int presses = 0;
    ASSERT_TRUE(shortcuts.start(&owner, [&](const KeyMonitor::Event& e) {
        presses += e.kind == KeyMonitor::Event::Kind::keyDown ? 1 : 0;
    }));
    shortcuts.declare(&owner, {{Shortcut(100, {})}, {}}); // F8
    ASSERT_TRUE(testenv::waitFor([&] { return shortcuts.settled(); }, 10000));
    ASSERT_EQ(shortcuts.refused(), QList<Shortcut>{});

    {
        PortalRemoteKeyboard keyboard(DesktopSession::Kind::kwinWayland);
        keyboard.request();
        ASSERT_TRUE(testenv::waitFor(
            [&] { return keyboard.state() == RemoteKeyboard::State::granted; }, 15000));
        keyboard.sendKeysym(PortalKeyboard::controlL, true);
        ASSERT_TRUE(testenv::waitFor([&] { return !keyboard.typing(); }));
        testenv::pumpFor(100); // the desktop has the press
    }

    // A new keyboard's first key can be lost while the desktop sets it up: a Shift tap first.
    ASSERT_TRUE(user.tap({PortalKeyboard::shiftL}));
    ASSERT_TRUE(user.tap({0xffc5})); // F8
    EXPECT_TRUE(testenv::waitFor([&] { return presses == 1; }, 5000)) << "F8 alone, not Control+F8";
}
