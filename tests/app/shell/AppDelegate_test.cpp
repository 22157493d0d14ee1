// The application delegate with recording doubles of its services, against the loopback
// gateway peer: the launch, the shortcut monitor's wiring to the dictation flow, the saved
// shortcuts, the tray icon and the diagnostics report.
#include "app/account/AccountPane.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"

#include "DelegateRig.h"

#include <QAction>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

using DelegateTest = DelegateRig;

TEST_F(DelegateTest, ShortcutMonitorDrivesTheFlow)
{
    answer({Step::silence()});
    auto d = make();
    keyMonitor.feed(
        {KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys{ModifierKeys::rightOption}, 1});
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    // The launch put back a volume a crash left lowered before anything was ducked.
    EXPECT_EQ(ducker.calls, (QStringList{"recover", "duck:0.2"}));
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys(), 1.5});
    ASSERT_TRUE(waitForStatus(*d, Kind::processing));
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames().size() == 2; }));
    // Escape after the stop is the front application's: the result is still awaited.
    keyMonitor.feed({KeyMonitor::Event::Kind::keyDown, KeyNames::escape, false, ModifierKeys(), 5});
    testenv::pumpFor(100);
    EXPECT_EQ(d->flow().status().kind, Kind::processing);
    EXPECT_EQ(textFrames().size(), 2);
}

TEST_F(DelegateTest, ToggleRecordingStopsAtItsLimitThroughTheShortcutEngine)
{
    Settings::maxToggleSeconds.set(0.2);
    answer({Step::silence()});
    auto d = make();
    ASSERT_TRUE(d->hotkey().isRunning());
    const ModifierKeys chord{ModifierKeys::leftControl, ModifierKeys::leftCommand};
    const double now = QDeadlineTimer::current().deadlineNSecs() / 1e9;
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, chord, now});
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys(), now + 0.05});
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    EXPECT_EQ(overlay.calls.first(), "show:timed");
    ASSERT_TRUE(waitForStatus(*d, Kind::processing, 3000));
}

// The toggle a desktop keybinding hands over (`ombrix --toggle`): it records until the next
// toggle, and the menu's cancel item abandons it so that the next toggle starts afresh
// instead of stopping a recording that is gone.
TEST_F(DelegateTest, ADesktopToggleRecordsUntilTheNextAndTheMenuCancelsIt)
{
    answer({Step::silence(), Step::silence()});
    auto d = make();
    d->toggleFromDesktop(SessionKind::dictation);
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    EXPECT_EQ(overlay.calls.first(), "show:timed");
    d->statusMenu()->rebuild();
    QAction* cancel = d->statusMenu()->findChild<QAction*>(QStringLiteral("cancelRecording"),
                                                           Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(cancel);
    cancel->trigger();
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));

    d->toggleFromDesktop(SessionKind::dictation);
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    d->toggleFromDesktop(SessionKind::dictation);
    ASSERT_TRUE(waitForStatus(*d, Kind::processing));
}

// The toggle limit holds for it as for a toggle shortcut.
TEST_F(DelegateTest, ADesktopToggleStopsAtTheToggleLimit)
{
    Settings::maxToggleSeconds.set(0.2);
    answer({Step::silence()});
    auto d = make();
    d->toggleFromDesktop(SessionKind::command);
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    ASSERT_TRUE(waitForStatus(*d, Kind::processing, 3000));
}

// `ombrix --revert-last` is the revert shortcut's action.
TEST_F(DelegateTest, ADesktopRevertRevertsTheLastInsertion)
{
    auto d = make();
    control.calls.clear();
    d->revertLastFromDesktop();
    EXPECT_EQ(control.calls, QStringList{QStringLiteral("revertLast")});
}

TEST_F(DelegateTest, SavedShortcutsReachTheEngineAndCapturingSuspendsIt)
{
    answer({Step::silence(), Step::silence()});
    auto d = make();
    ShortcutStore& store = d->settingsWindow().store;
    const ModifierKeys chord{ModifierKeys::leftControl, ModifierKeys::leftCommand};
    const auto toggle = [&](double at) {
        keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, chord, at});
        keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys(), at + 0.05});
    };

    // Without bindings the chord does nothing; the defaults bring it back at once.
    while (!store.bindings().isEmpty())
        store.remove(store.bindings().first().id);
    EXPECT_TRUE(Settings::shortcutBindings.get().isEmpty());
    toggle(1);
    testenv::pumpFor(50); // let queued actions arrive
    EXPECT_EQ(d->flow().status().kind, Kind::idle);
    store.resetDefaults();

    store.startRecording(false); // the pane is capturing a new shortcut
    toggle(2);
    store.stopRecording();
    testenv::pumpFor(50);
    EXPECT_EQ(d->flow().status().kind, Kind::idle);

    toggle(3);
    EXPECT_TRUE(waitForStatus(*d, Kind::recording));
}

TEST_F(DelegateTest, ShortcutMonitorStartsOnceInputMonitoringIsGranted)
{
    permissions.inputMonitoring = false;
    hotkeyRetryMs = 20;
    auto d = make();
    EXPECT_FALSE(d->hotkey().isRunning());
    testenv::pumpFor(60);
    EXPECT_EQ(keyMonitor.starts, 0); // not tried without access
    permissions.inputMonitoring = true;
    ASSERT_TRUE(testenv::waitFor([&] { return d->hotkey().isRunning(); }, 1000));
    testenv::pumpFor(60);
    EXPECT_EQ(keyMonitor.starts, 1); // and the retry stopped
}

TEST_F(DelegateTest, TrayIconFollowsTheStatus)
{
    trayIcon = true;
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"error","code":"overloaded","message":"busy"})"),
            Step::close(1000)});
    auto d = make();
    const auto tip = [&] { return d->trayIcon()->toolTip(); };
    EXPECT_EQ(tip(), localized("icon.idle"));
    d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
    EXPECT_EQ(tip(), localized("icon.recording"));
    d->flow().handle(Action::stop());
    EXPECT_EQ(tip(), localized("icon.processing"));
    ASSERT_TRUE(waitForStatus(*d, Kind::error)); // the gateway's error frame
    EXPECT_EQ(tip(), localized("icon.error"));
    permissions.inputMonitoring = false; // shown once the error is over
    Q_EMIT d->statusMenu()->aboutToHide();
    EXPECT_EQ(tip(), localized("icon.attention"));
}

TEST_F(DelegateTest, LaunchGivesTheFlowTheAccountOfTheServerInUse)
{
    signedInAs = QStringLiteral("user@example.com");
    answer({Step::silence()});
    auto d = make();
    ASSERT_TRUE(d->accountState().signedIn());
    d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return !textFrames().isEmpty(); }));
    EXPECT_EQ(textFrames()[0].json().value("token"), "access-1");
    EXPECT_EQ(account->tokenRequests, 1);
}

// Quitting while the launch's question to the account is still out: the account goes first
// and cancels it, while the flow that asked can still take the answer (a cancelled question
// must never find its flow gone: Qt's continuation asserts that its context lives).
TEST_F(DelegateTest, QuittingWhileTheAccountIsAskedEndsCleanly)
{
    holdEmail = true;
    auto d = make();
    testenv::pumpFor(20);
    d.reset();
    testenv::pumpFor(20);
}

TEST_F(DelegateTest, TerminationStopsTheKeyMonitorFirst)
{
    auto d = make();
    ASSERT_TRUE(keyMonitor.isRunning());
    d->terminate();
    EXPECT_TRUE(keyMonitor.stopped);
    d.reset(); // and the shortcut monitor going leaves nothing to remove
    EXPECT_FALSE(keyMonitor.isRunning());
}

TEST_F(DelegateTest, DiagnosticsReportNeverShowsTheServerPassword)
{
    QUrl withSecret = peer.url();
    withSecret.setUserName(QStringLiteral("me"));
    withSecret.setPassword(QStringLiteral("hunter2"));
    DefaultsStore::standard().setValue(Settings::serverURL.name, withSecret.toString());
    auto d = make();
    const QString report = d->diagnostics();
    EXPECT_FALSE(report.contains("hunter2"));
    EXPECT_TRUE(report.contains("Server: " + peer.url().toString() + " (custom)"));
}

TEST_F(DelegateTest, DiagnosticsReportNamesThisSystem)
{
    auto d = make();
    capture.startError = QStringLiteral("x");
    d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
    const QStringList lines = d->diagnostics().split(u'\n');
    ASSERT_EQ(lines.size(), 15);
    EXPECT_TRUE(lines[0].startsWith("Parlora "));
    EXPECT_FALSE(lines[1].startsWith("macOS"));
    EXPECT_EQ(lines[3], "Server: " + peer.url().toString() + " (custom)");
    EXPECT_EQ(lines[4], "Signed in: no");
    EXPECT_EQ(lines[6], "Shortcut monitor: running");
    EXPECT_EQ(lines[8], "Command shortcut: " +
                            Settings::commandShortcut.get()->shortcut.label(true) + " hold");
    EXPECT_EQ(lines[13], "Last result: -");
    EXPECT_EQ(lines[14], "Last error: micUnavailable — audio start: x");
}

// The account pane opens where a recording is refused for want of a sign-in (the default
// server without tokens), and from the menu's sign-in item; the report's server line never
// shows a password.
TEST_F(DelegateTest, SignInRefusalAndTheMenuOpenTheAccountPane)
{
    auto d = make();
    EXPECT_EQ(d->accountPane(), nullptr);
    DefaultsStore::standard().remove(Settings::serverURL.name);
    ASSERT_TRUE(d->flow().needsSignIn());
    d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(d->accountPane());
    EXPECT_TRUE(d->accountPane()->isVisible());
    d->accountPane()->window()->close();

    d->statusMenu()->rebuild();
    auto* signIn =
        d->statusMenu()->findChild<QAction*>(QStringLiteral("signIn"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(signIn);
    signIn->trigger();
    EXPECT_TRUE(d->accountPane()->isVisible());

    DefaultsStore::standard().setValue(Settings::serverURL.name,
                                       QStringLiteral("wss://ana:secret@example.com/v1/dictate"));
    EXPECT_EQ(d->diagnostics().split(u'\n').value(3),
              "Server: wss://example.com/v1/dictate (custom)");
}

} // namespace

namespace {

QAction* menuItem(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

TEST_F(DelegateTest, TraySettingsItemOpensTheWindowAndCleanUpReachesItsPane)
{
    Settings::polishEnabled.set(true);
    auto d = make();
    d->statusMenu()->rebuild();
    QAction* settings = menuItem(*d->statusMenu(), localized("menu.settings"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->trigger();
    QWidget* window = d->settingsWindow().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(d->settingsWindow().nav.tab(), SettingsTab::general);

    // The clean-up item changes the setting and the General pane's model with it.
    QAction* cleanup = menuItem(*d->statusMenu(), localized("menu.cleanup"));
    ASSERT_TRUE(cleanup);
    cleanup->trigger();
    EXPECT_FALSE(Settings::polishEnabled.get());
    EXPECT_FALSE(d->settingsWindow().prefs.cleanup());

    // The same window again, at the pane last shown.
    d->settingsWindow().nav.setTab(SettingsTab::advanced);
    window->close();
    d->statusMenu()->rebuild();
    menuItem(*d->statusMenu(), localized("menu.settings"))->trigger();
    EXPECT_EQ(d->settingsWindow().window(), window);
    EXPECT_EQ(d->settingsWindow().nav.tab(), SettingsTab::advanced);
}
