// services: kwin
// The portal's key monitor on its own, under a headless Plasma session: each press and
// release of a shortcut the desktop took comes out as the keys that make it, in the order a
// keyboard gives them, the key's events carrying their modifiers (which the revert shortcut
// reads), and a monitor stopped gives the shortcut back.
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "PortalKeyboard.h"
#include "TestEnv.h"

namespace {

using M = ModifierKeys;
using Kind = KeyMonitor::Event::Kind;
constexpr quint32 keyZ = 0x7a;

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

TEST(PortalKeyMonitor, WithoutASessionBusItCannotStart)
{
    const QDBusConnection none(QStringLiteral("not-connected"));
    EXPECT_FALSE(PortalShortcutKeyMonitor::available(none));
    PortalShortcutKeyMonitor monitor{none};
    EXPECT_FALSE(monitor.start(&owner, [](const KeyMonitor::Event&) {}));
    EXPECT_FALSE(monitor.isRunning());
}

} // namespace
