// The application's one capture of a shortcut, shared by the Shortcuts pane's store and the
// history controller: one capture at a time, the dictation shortcuts resting until it has
// ended (wired as the application wires them), and the keys read the same way by both,
// AltGr included.
#include "app/dictation/HotkeyMonitor.h"
#include "app/history/HistoryController.h"
#include "app/settings/ShortcutStore.h"
#include "app/shell/ShortcutCapture.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "FakeKeyMonitor.h"
#include "TestEnv.h"
#include "TypingDesk.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// X key codes (evdev + 8) and the keysyms X gives them.
struct XKey
{
    quint32 code;
    quint32 keysym;
};
constexpr XKey escape{9, 0xff1b}, letterZ{52, 0x7a}, controlL{37, 0xffe3}, capsLock{66, 0xffe5},
    // AltGr of a German layout: the right Alt key giving ISO_Level3_Shift.
    altGr{108, 0xfe03};

struct Captures : ::testing::Test, TypingDesk
{
    QTemporaryDir dir;
    FakeKeyMonitor historyKeys; // the revert shortcut's watch
    FakeKeyMonitor hotkeyKeys;  // the dictation shortcuts' watch
    ShortcutCapture capture;
    std::unique_ptr<HistoryController> history;
    std::unique_ptr<ShortcutStore> store;
    std::unique_ptr<HotkeyMonitor> hotkey;
    QList<ShortcutEngine::Action> actions;
    QWindow window;

    void SetUp() override
    {
        testenv::freshXdgHome();
        resetDesk();
        history = std::make_unique<HistoryController>(
            HistoryController::Services{frontApp, a11y, clipboard, announcer, historyKeys, clock,
                                        capture},
            dir.path() + "/history.json");
        store = std::make_unique<ShortcutStore>(announcer, capture);
        hotkey = std::make_unique<HotkeyMonitor>(hotkeyKeys, Settings::shortcutBindings.get(),
                                                 Settings::commandShortcut.get(),
                                                 Settings::maxToggleSeconds.get());
        // As the application wires them: each capture's start and end reach the hotkeys.
        const auto suspend = [this](bool on) { hotkey->setSuspended(on); };
        history->onRecordingChange = suspend;
        store->onRecordingChange = suspend;
        hotkey->onAction = [this](const ShortcutEngine::Action& a) { actions << a; };
        ASSERT_TRUE(hotkey->start());
    }

    void send(QEvent::Type type, XKey key, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent event(type, 0, mods, key.code, key.keysym, 0);
        QCoreApplication::sendEvent(&window, &event);
    }
    void tap(XKey key, Qt::KeyboardModifiers mods = {})
    {
        send(QEvent::KeyPress, key, mods);
        send(QEvent::KeyRelease, key, mods);
    }
    // Left Control + left Super pressed and let go at the keyboard: the default toggle.
    void controlSuper(double at)
    {
        using Kind = KeyMonitor::Event::Kind;
        const ModifierKeys both{ModifierKeys::leftControl, ModifierKeys::leftCommand};
        hotkeyKeys.feed({Kind::modifiers, 0, false, ModifierKeys{ModifierKeys::leftControl}, at});
        hotkeyKeys.feed({Kind::modifiers, 0, false, both, at + 0.01});
        hotkeyKeys.feed(
            {Kind::modifiers, 0, false, ModifierKeys{ModifierKeys::leftControl}, at + 0.05});
        hotkeyKeys.feed({Kind::modifiers, 0, false, ModifierKeys(), at + 0.06});
    }
};

} // namespace

TEST_F(Captures, OneAtATimeAndTheShortcutsRestUntilItHasEnded)
{
    // The Shortcuts pane captures; the History pane's capture is refused meanwhile.
    store->startRecording(false);
    ASSERT_TRUE(store->recording());
    history->startRecordingShortcut();
    EXPECT_FALSE(history->recordingShortcut());
    EXPECT_TRUE(capture.heldBy(store.get()));
    // Ending a capture that did not start ends nothing.
    history->stopRecordingShortcut();
    EXPECT_TRUE(store->recording());

    // The dictation shortcut pressed during the capture starts nothing.
    controlSuper(1);
    testenv::pumpFor(50);
    EXPECT_TRUE(actions.isEmpty());

    // Escape ends the capture; from then on the shortcut works again.
    tap(escape);
    EXPECT_FALSE(store->recording());
    EXPECT_FALSE(capture.running());
    controlSuper(2);
    ASSERT_TRUE(testenv::waitFor([&] { return !actions.isEmpty(); }));
    EXPECT_EQ(actions.first().kind, ShortcutEngine::Action::Kind::start);
    hotkey->reset();
    actions.clear();

    // The other way round: the revert capture runs, the Shortcuts pane's is refused.
    history->startRecordingShortcut();
    ASSERT_TRUE(history->recordingShortcut());
    store->startRecording(true);
    EXPECT_FALSE(store->recording());
    EXPECT_FALSE(store->recordingCommand());
    store->stopRecording();
    EXPECT_TRUE(history->recordingShortcut());
    controlSuper(3);
    testenv::pumpFor(50);
    EXPECT_TRUE(actions.isEmpty());
    tap(escape);
    EXPECT_FALSE(history->recordingShortcut());
    EXPECT_FALSE(capture.running());
}

TEST_F(Captures, AltGrIsTheRightOptionInBothCaptures)
{
    // Qt marks a key pressed with AltGr with no Alt at all; the key itself says it is held.
    DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
    history->startRecordingShortcut();
    send(QEvent::KeyPress, altGr);
    tap(letterZ, Qt::GroupSwitchModifier);
    send(QEvent::KeyRelease, altGr, Qt::GroupSwitchModifier);
    EXPECT_FALSE(history->recordingShortcut());
    const Shortcut altZ(6, ModifierKeys{ModifierKeys::leftOption});
    EXPECT_EQ(history->shortcutMessage(), std::nullopt);
    EXPECT_EQ(Settings::revertShortcut.get(), altZ);

    store->startRecording(false);
    send(QEvent::KeyPress, altGr);
    tap(letterZ, Qt::GroupSwitchModifier);
    send(QEvent::KeyRelease, altGr, Qt::GroupSwitchModifier);
    EXPECT_FALSE(store->recording());
    EXPECT_EQ(store->bindings().last().shortcut, altZ);

    // A modifier alone, or Caps Lock, makes no revert shortcut: the capture goes on until a
    // key comes.
    history->startRecordingShortcut();
    send(QEvent::KeyPress, controlL);
    send(QEvent::KeyRelease, controlL, Qt::ControlModifier);
    tap(capsLock);
    EXPECT_TRUE(history->recordingShortcut());
    EXPECT_EQ(history->shortcutMessage(), std::nullopt);
    history->stopRecordingShortcut();
}
