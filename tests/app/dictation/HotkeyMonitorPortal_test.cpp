// services: kwin
// The shortcut monitor in a Plasma Wayland session: the shortcuts go to the desktop through
// the GlobalShortcuts portal and the test presses the real keys through a RemoteDesktop
// session of its own, so the whole path (the desktop's binding, its activations, the keys
// they are turned into, the engine) is what a user's keyboard meets.
#include "app/dictation/HotkeyMonitor.h"
#include "platform/SharedKeyMonitor.h"
#include "platform/SystemClock.h"
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "PortalKeyboard.h"
#include "TestEnv.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

using M = ModifierKeys;
constexpr quint32 keyH = 0x68, keyJ = 0x6a, keyY = 0x79;

const ShortcutBinding holdKey{QUuid::createUuid(), Shortcut(4, {M::leftControl, M::leftOption}),
                              TriggerMode::hold}; // Ctrl+Alt+H
const ShortcutBinding toggleChord{QUuid::createUuid(), Shortcut(M{M::leftControl, M::leftCommand}),
                                  TriggerMode::toggle};
const ShortcutBinding toggleKey{QUuid::createUuid(), Shortcut(16, {M::leftControl, M::leftOption}),
                                TriggerMode::toggle}; // Ctrl+Alt+Y
const ShortcutBinding fnBinding{QUuid::createUuid(), Shortcut(M{M::fn}), TriggerMode::hold};

// A window of the test that counts the Escape presses it is given, and the H key's.
class EscapeWindow : public QWidget
{
public:
    int escapes = 0;
    int hKeys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        if (event->key() == Qt::Key_H)
            ++hKeys;
    }
};

struct PortalHotkey : ::testing::Test
{
    PortalShortcutKeyMonitor portal{QDBusConnection::sessionBus(), QStringLiteral("ombrixtest")};
    SharedKeyMonitor shared{portal};
    std::unique_ptr<HotkeyMonitor> hotkey;
    PortalKeyboard keyboard;
    QStringList log;
    int refusedChanges = 0;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("kwin");
        ASSERT_TRUE(keyboard.start()) << keyboard.error().toStdString();
        shared.setRefusedChanged([this] { ++refusedChanges; });
        hotkey = std::make_unique<HotkeyMonitor>(shared, QList{holdKey, toggleChord, toggleKey},
                                                 std::nullopt, 120);
        hotkey->onAction = [this](const ShortcutEngine::Action& a) {
            switch (a.kind) {
            case ShortcutEngine::Action::Kind::start:
                log.append(a.binding.id == holdKey.id     ? "start hold"
                           : a.binding.id == toggleKey.id ? "start toggle key"
                                                          : "start toggle");
                break;
            case ShortcutEngine::Action::Kind::stop:
                log.append("stop");
                break;
            case ShortcutEngine::Action::Kind::cancel:
                log.append("cancel");
                break;
            }
        };
        hotkey->onEscape = [this] { log.append("escape"); };
        ASSERT_TRUE(hotkey->start());
        ASSERT_TRUE(settle());
    }
    void TearDown() override
    {
        hotkey.reset();
        portal.stop();
    }

    bool settle()
    {
        return testenv::waitFor([&] { return portal.settled(); }, 10000);
    }
    // The log once it holds `count` lines (or the time-out passed), emptied.
    QStringList take(qsizetype count)
    {
        testenv::waitFor([&] { return log.size() >= count; }, 5000);
        return std::exchange(log, {});
    }
    // What arrives while something that must not happen is given the time to show.
    QStringList quiet()
    {
        testenv::pumpFor(400);
        return std::exchange(log, {});
    }
    // Holds the keys until the shortcut has started and `seconds` passed (by default the
    // engine's shortest hold and a little).
    void hold(const QList<quint32>& keys, double seconds = ShortcutEngine::minimumHold + 0.1)
    {
        for (quint32 k : keys)
            EXPECT_TRUE(keyboard.key(k, true));
        EXPECT_TRUE(testenv::waitFor([&] { return !log.isEmpty(); }, 5000));
        const double until = systemUptime() + seconds;
        testenv::waitFor([&] { return systemUptime() > until; }, 2000);
        // Let go whatever happened, so no key stays down for the next test.
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            EXPECT_TRUE(keyboard.key(*it, false));
    }
};

TEST_F(PortalHotkey, HoldStartsOnPressAndStopsOnReleaseOnce)
{
    // Held long enough for the desktop to repeat its activation: one start, one stop.
    hold({PortalKeyboard::controlL, PortalKeyboard::altL, keyH});
    EXPECT_EQ(take(2), (QStringList{"start hold", "stop"}));
    // A quick press and release is too short a hold: it cancels.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::altL, keyH}));
    EXPECT_EQ(take(2), (QStringList{"start hold", "cancel"}));
    EXPECT_EQ(quiet(), QStringList{});
}

TEST_F(PortalHotkey, AToggleKeyHeldWhileTheDesktopRepeatsItStartsOnce)
{
    // Past the keyboard's repeat delay, so the desktop repeats its activation.
    hold({PortalKeyboard::controlL, PortalKeyboard::altL, keyY}, 1.2);
    EXPECT_EQ(take(1), QStringList{"start toggle key"});
    EXPECT_EQ(quiet(), QStringList{});
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::altL, keyY}));
    EXPECT_EQ(take(1), QStringList{"stop"});
}

TEST_F(PortalHotkey, TheModifierChordTogglesInEitherOrder)
{
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    EXPECT_EQ(take(1), QStringList{"start toggle"});
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::superL, PortalKeyboard::controlL}));
    EXPECT_EQ(take(1), QStringList{"stop"});
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::superL, PortalKeyboard::controlL}));
    EXPECT_EQ(take(1), QStringList{"start toggle"});
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    EXPECT_EQ(take(1), QStringList{"stop"});
    // Either key alone is no chord.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::superL}));
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL}));
    EXPECT_EQ(quiet(), QStringList{});
}

TEST_F(PortalHotkey, EscapeIsTakenOnlyWhileARecordingRuns)
{
    EscapeWindow window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testenv::waitFor([&] { return window.isActiveWindow(); }, 5000));

    // Idle: Escape belongs to the application in front.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::escape}));
    ASSERT_TRUE(testenv::waitFor([&] { return window.escapes == 1; }, 5000));
    EXPECT_EQ(quiet(), QStringList{});

    // Recording: Escape cancels it, and the application does not see it.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    EXPECT_EQ(take(1), QStringList{"start toggle"});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::escape}));
    EXPECT_EQ(take(2), (QStringList{"cancel", "escape"}));
    EXPECT_EQ(window.escapes, 1);

    // Given back once the recording ended.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::escape}));
    ASSERT_TRUE(testenv::waitFor([&] { return window.escapes == 2; }, 5000));
    EXPECT_EQ(quiet(), QStringList{});
}

TEST_F(PortalHotkey, AnEditRegistersTheNewSetAtOnce)
{
    const ShortcutBinding moved{holdKey.id, Shortcut(38, {M::leftControl, M::leftOption}),
                                TriggerMode::hold}; // Ctrl+Alt+J
    EscapeWindow window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testenv::waitFor([&] { return window.isActiveWindow(); }, 5000));

    hotkey->update({moved, toggleChord}, std::nullopt, 120);
    ASSERT_TRUE(settle());
    // The old shortcut is the applications' again.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::altL, keyH}));
    EXPECT_TRUE(testenv::waitFor([&] { return window.hKeys == 1; }, 5000));
    EXPECT_EQ(quiet(), QStringList{});
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::altL, keyJ}));
    EXPECT_EQ(take(2), (QStringList{"start hold", "cancel"}));
    // The chord, in the same session as before, still works.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    EXPECT_EQ(take(1), QStringList{"start toggle"});
}

TEST_F(PortalHotkey, WhileSuspendedTheDesktopHoldsNoShortcutOfOurs)
{
    EscapeWindow window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testenv::waitFor([&] { return window.isActiveWindow(); }, 5000));

    hotkey->setSuspended(true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    // The keys reach the window in front, as a capture there needs them.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::altL, keyH}));
    EXPECT_TRUE(testenv::waitFor([&] { return window.hKeys == 1; }, 5000));
    EXPECT_EQ(quiet(), QStringList{});

    hotkey->setSuspended(false);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    EXPECT_EQ(take(1), QStringList{"start toggle"});
}

TEST_F(PortalHotkey, AShortcutTheDesktopCannotTakeIsReported)
{
    EXPECT_EQ(shared.refused(), QList<Shortcut>{});
    hotkey->update({fnBinding, toggleChord}, std::nullopt, 120);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testenv::waitFor([&] { return refusedChanges > 0; }, 5000));
    EXPECT_EQ(shared.refused(), QList<Shortcut>{fnBinding.shortcut});
    // The others still work.
    ASSERT_TRUE(keyboard.tap({PortalKeyboard::controlL, PortalKeyboard::superL}));
    EXPECT_EQ(take(1), QStringList{"start toggle"});

    hotkey->update({toggleChord}, std::nullopt, 120);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(testenv::waitFor([&] { return shared.refused().isEmpty(); }, 5000));
}

} // namespace
