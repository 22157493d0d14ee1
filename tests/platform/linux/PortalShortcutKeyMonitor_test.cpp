// services: kwin
// The portal's key monitor on its own, under a headless Plasma session: each press and
// release of a shortcut the desktop took comes out as the keys that make it, in the order a
// keyboard gives them, the key's events carrying their modifiers (which the revert shortcut
// reads), and a monitor stopped gives the shortcut back.
#include "platform/linux/PortalRemoteKeyboard.h"
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "PortalKeyboard.h"
#include "TestEnv.h"

namespace {

using M = ModifierKeys;
using Kind = KeyMonitor::Event::Kind;
constexpr quint32 keyZ = 0x7a, keyX = 0x78, keyF9 = 0xffc6;

const int owner = 0;

TEST(PortalKeyMonitor, APressAndReleaseAreTheKeysOfTheShortcut)
{
    OMBRIX_REQUIRE_SERVICE("kwin");
    PortalKeyboard keyboard;
    ASSERT_TRUE(keyboard.start()) << keyboard.error().toStdString();
    EXPECT_TRUE(PortalShortcutKeyMonitor::available(QDBusConnection::sessionBus()));
    PortalShortcutKeyMonitor monitor{QDBusConnection::sessionBus(), QStringLiteral("ombrixkeys")};
    QList<KeyMonitor::Event> events;
    ASSERT_TRUE(monitor.start(&owner, [&](const KeyMonitor::Event& e) { events.append(e); }));
    EXPECT_TRUE(monitor.isRunning());
    const M mods{M::leftControl, M::leftOption, M::leftCommand};
    const Shortcut revert(6, mods);
    monitor.declare(&owner, {{revert}, {}});
    ASSERT_TRUE(testenv::waitFor([&] { return monitor.settled(); }, 10000));
    EXPECT_EQ(monitor.refused(), QList<Shortcut>{});

    ASSERT_TRUE(keyboard.tap(
        {PortalKeyboard::controlL, PortalKeyboard::altL, PortalKeyboard::superL, keyZ}));
    ASSERT_TRUE(testenv::waitFor([&] { return events.size() >= 4; }, 5000));
    testenv::pumpFor(200); // nothing more comes
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0].kind, Kind::modifiers);
    EXPECT_EQ(events[0].modifiers, mods);
    EXPECT_EQ(events[1].kind, Kind::keyDown);
    EXPECT_EQ(events[1].keyCode, 6);
    EXPECT_EQ(events[1].modifiers, mods);
    EXPECT_FALSE(events[1].isRepeat);
    EXPECT_EQ(events[2].kind, Kind::keyUp);
    EXPECT_EQ(events[2].keyCode, 6);
    EXPECT_EQ(events[3].kind, Kind::modifiers);
    EXPECT_EQ(events[3].modifiers, M());
    EXPECT_LE(events[0].at, events[3].at);

    // Stopped, it lets the shortcut go: no event, and no handler runs any more.
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    events.clear();
    ASSERT_TRUE(keyboard.tap(
        {PortalKeyboard::controlL, PortalKeyboard::altL, PortalKeyboard::superL, keyZ}));
    testenv::pumpFor(300);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(monitor.start(&owner, [](const KeyMonitor::Event&) {}));
}

// The application's portal clients ask the portal at the same moments (a recording's first
// shortcut session and the first paste's keyboard): the portal answers each request on an
// object named after the caller and the request's token, so each client takes only its own
// answers when their tokens differ.
TEST(PortalKeyMonitor, AskingBesideTheRemoteKeyboardEachTakesItsOwnAnswers)
{
    OMBRIX_REQUIRE_SERVICE("kwin");
    testenv::freshXdgHome();
    PortalKeyboard user;
    ASSERT_TRUE(user.start()) << user.error().toStdString();
    PortalShortcutKeyMonitor monitor{QDBusConnection::sessionBus(), QStringLiteral("ombrixboth")};
    QList<KeyMonitor::Event> events;
    ASSERT_TRUE(monitor.start(&owner, [&](const KeyMonitor::Event& e) { events.append(e); }));
    PortalRemoteKeyboard keyboard(DesktopSession::Kind::kwinWayland);

    // Keys no other test here binds: the desktop gives a key to the first owner that took it.
    const M mods{M::leftControl, M::leftOption, M::leftCommand};
    const Shortcut chord(7, mods), f9(101, {}); // X, F9
    keyboard.request();
    monitor.declare(&owner, {{chord}, {f9}});
    ASSERT_TRUE(testenv::waitFor(
        [&] { return monitor.settled() && keyboard.state() != RemoteKeyboard::State::asking; },
        15000));
    EXPECT_EQ(keyboard.state(), RemoteKeyboard::State::granted);
    EXPECT_TRUE(keyboard.sessionHandle().contains(QStringLiteral("ombrix_keyboard")))
        << keyboard.sessionHandle().toStdString();
    EXPECT_EQ(monitor.refused(), QList<Shortcut>{});

    // Both of the monitor's sessions are the ones the desktop holds its shortcuts for.
    ASSERT_TRUE(user.tap({PortalKeyboard::shiftL}));
    ASSERT_TRUE(user.tap({keyF9}));
    ASSERT_TRUE(testenv::waitFor([&] { return events.size() >= 2; }, 5000)) << events.size();
    EXPECT_EQ(events[0].keyCode, 101);
    events.clear();
    ASSERT_TRUE(
        user.tap({PortalKeyboard::controlL, PortalKeyboard::altL, PortalKeyboard::superL, keyX}));
    ASSERT_TRUE(testenv::waitFor([&] { return events.size() >= 4; }, 5000));
    EXPECT_EQ(events[1].keyCode, 7);
}

TEST(PortalKeyMonitor, WithoutASessionBusItCannotStart)
{
    const QDBusConnection none(QStringLiteral("not-connected"));
    EXPECT_FALSE(PortalShortcutKeyMonitor::available(none));
    PortalShortcutKeyMonitor monitor{none};
    EXPECT_FALSE(monitor.start(&owner, [](const KeyMonitor::Event&) {}));
    EXPECT_FALSE(monitor.isRunning());
}

} // namespace
