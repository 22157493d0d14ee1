// services: wm x11 dbus atspi pulse
// The settings window on a real desktop, driven as a screen-reader user would: a client of
// the accessibility bus (tests/support/atspi-client, over python3-pyatspi) finds each control
// by its accessible name, presses or toggles it and reads its state. The microphones are the
// test PulseAudio server's, the login item is the XDG autostart entry.
#include "app/account/AccountPane.h"
#include "app/account/AccountState.h"
#include "app/diagnostics/DiagnosticRecorder.h"
#include "app/dictation/DictationFlow.h"
#include "app/history/HistoryController.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/KeyCodes.h"
#include "platform/linux/DesktopAppNames.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/XdgAutostart.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "DictationDoubles.h"
#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "FakeKeyMonitor.h"
#include "ManualClock.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "ShownText.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "XTestKeys.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <iostream>

namespace {

struct SettingsDesktop : ::testing::Test
{
    QTemporaryDir tmp;
    MemoryPasteboard clipboard;
    RecordingAnnouncer announcer;
    PulseAudioDevices devices;
    std::unique_ptr<XdgAutostart> autostart;
    FakeKeyMonitor keyMonitor;
    FakeFrontAppMonitor frontApp;
    FakeAccessibility a11y;
    ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC)};
    ShortcutCapture capture; // the application's one capture
    std::unique_ptr<HistoryController> history;
    std::unique_ptr<DiagnosticFolder> folder;
    QList<QUrl> opened;
    AccountState account;
    FakePermissions permissions;
    std::unique_ptr<DesktopAppNames> appNames;
    std::unique_ptr<SettingsWindow> settings;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        OMBRIX_REQUIRE_SERVICE("pulse");
        testenv::freshXdgHome();
        autostart = std::make_unique<XdgAutostart>(QStringLiteral("dev.ombrix.mac"),
                                                   QStringLiteral("/usr/bin/ombrix"),
                                                   tmp.path() + QStringLiteral("/config"));
        history = std::make_unique<HistoryController>(
            HistoryController::Services{frontApp, a11y, clipboard, announcer, keyMonitor, clock,
                                        capture},
            tmp.path() + QStringLiteral("/history.json"));
        folder = std::make_unique<DiagnosticFolder>(diagnosticsPath(), [this](const QUrl& url) {
            opened << url;
            return true;
        });
        appNames = std::make_unique<DesktopAppNames>();
        settings = std::make_unique<SettingsWindow>(SettingsWindow::Services{
            .account = account,
            .diagnostics = [] { return QStringLiteral("Parlora report"); },
            .clipboard = clipboard,
            .announcer = announcer,
            .capture = capture,
            .audioDevices = &devices,
            .loginItem = autostart.get(),
            .history = history.get(),
            .diagnosticFolder = folder.get(),
            .permissions = &permissions,
            .appNames = appNames.get(),
        });
    }

    // Shows the window and waits until it has the keyboard, as a user would find it.
    void open(std::optional<SettingsTab> tab = std::nullopt)
    {
        settings->show(tab);
        ASSERT_TRUE(testenv::waitFor(
            [&] { return QApplication::activeWindow() == settings->window(); }, 5000));
    }

    QString diagnosticsPath() const { return tmp.path() + QStringLiteral("/diagnostics"); }

    // One command of the accessibility client; its output, or nothing when it failed.
    std::optional<QString> client(const QStringList& args) { return atspi::run(args); }
    void press(const QString& name) { client({QStringLiteral("press"), name}); }
    bool checked(const QString& name)
    {
        const auto state = client({QStringLiteral("state"), name});
        return state && state->split(u' ').contains(QStringLiteral("checked"));
    }
    bool showing(const QString& name)
    {
        return client({QStringLiteral("showing"), name}) == QStringLiteral("yes");
    }
    QStringList items(const QString& combo)
    {
        return client({QStringLiteral("items"), combo}).value_or(QString()).split(u'\n');
    }
    void tab(const char* key) { client({QStringLiteral("tab"), localized(key)}); }
    QTabWidget* tabs() { return settings->window()->findChild<QTabWidget*>(); }
};

TEST_F(SettingsDesktop, OpensAtGeneralWithTheBuiltPanesInOrder)
{
    settings->show();
    QWidget* window = settings->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(testenv::waitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), localized("settings.windowTitle"));
    EXPECT_EQ(window->size(), QSize(560, 500));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // not resizable
    QStringList labels;
    for (int i = 0; i < tabs()->count(); ++i)
        labels << tabs()->tabText(i);
    // Panes not built yet are absent; the rest keep their order.
    EXPECT_EQ(labels, (QStringList{localized("tab.general"), localized("tab.modes"),
                                   localized("tab.shortcuts"), localized("hist.tab"),
                                   localized("tab.advanced")}));
    EXPECT_EQ(settings->nav.tab(), SettingsTab::general);
    for (int i = 0; i < tabs()->count(); ++i)
        EXPECT_FALSE(tabs()->tabIcon(i).isNull()) << i;

    // A chosen pane is where the window opens next, unless a caller names one.
    tab("tab.advanced");
    EXPECT_TRUE(testenv::waitFor([&] { return settings->nav.tab() == SettingsTab::advanced; }));
    window->close();
    settings->show();
    EXPECT_EQ(tabs()->currentIndex(), 4);
    open(SettingsTab::history);
    EXPECT_EQ(tabs()->currentIndex(), 3);

    // Ctrl+W closes the window; the window is kept for the next opening.
    XTestKeys x;
    ASSERT_TRUE(x.isOpen());
    ASSERT_TRUE(testenv::waitFor([&] { return QApplication::activeWindow() == window; }, 5000));
    const quint8 control = x.keyCodeOf(XK_Control_L);
    x.press(control);
    x.tap(x.keyCodeOf(XK_w));
    x.release(control);
    EXPECT_TRUE(testenv::waitFor([&] { return !window->isVisible(); }));
    open();
    EXPECT_EQ(settings->window(), window);
}

// A screen reader announces the window as a window, by its title.
TEST_F(SettingsDesktop, TheWindowIsAFrameNamedByItsTitle)
{
    open();
    EXPECT_EQ(client({QStringLiteral("windows")}).value_or(QString()).toStdString(),
              (QStringLiteral("frame: ") + localized("settings.windowTitle")).toStdString());
}

TEST_F(SettingsDesktop, GeneralPaneWritesThroughAndRereadsWhenShownAgain)
{
    Settings::polishEnabled.set(true);
    Settings::duckMedia.set(true);
    open();
    const QString cleanup = localized("general.cleanup");
    EXPECT_TRUE(checked(cleanup));
    press(cleanup);
    EXPECT_TRUE(testenv::waitFor([] { return !Settings::polishEnabled.get(); }));
    EXPECT_FALSE(checked(cleanup));
    press(localized("general.duck"));
    EXPECT_TRUE(testenv::waitFor([] { return !Settings::duckMedia.get(); }));

    // A hand edit of defaults.json while the window is hidden shows at the next opening.
    settings->window()->close();
    QJsonObject defaults =
        QJsonDocument::fromJson(testenv::readFile(DefaultsStore::standardPath())).object();
    defaults.insert(QLatin1String(Settings::polishEnabled.name), true);
    defaults.insert(QLatin1String(Settings::dictationLanguage.name), QStringLiteral("ja"));
    testenv::writeFile(DefaultsStore::standardPath(), QJsonDocument(defaults).toJson());
    open();
    EXPECT_TRUE(checked(cleanup));
    EXPECT_TRUE(items(localized("general.language"))
                    .contains(QStringLiteral("* ") + localized("general.languageJa")));
    client(
        {QStringLiteral("choose"), localized("general.language"), localized("general.languageKo")});
    EXPECT_TRUE(testenv::waitFor(
        [] { return Settings::dictationLanguage.get() == DictationLanguage::ko; }));
}

TEST_F(SettingsDesktop, MicrophoneListShowsTheServersInputsAndAnUnpluggedChoice)
{
    DefaultsStore::standard().remove(QLatin1String(Settings::inputDeviceUID.name));
    open();
    const QString mic = localized("general.mic");
    const QString systemDefault = localized("general.micSystem", QStringLiteral("Test Microphone"));
    QStringList choices = items(mic);
    ASSERT_GE(choices.size(), 2) << choices.join(u'|').toStdString();
    EXPECT_EQ(choices[0], QStringLiteral("* ") + systemDefault);
    EXPECT_TRUE(choices.contains(QStringLiteral("Test Microphone")));

    client({QStringLiteral("choose"), mic, QStringLiteral("Test Microphone")});
    EXPECT_TRUE(testenv::waitFor(
        [] { return Settings::inputDeviceUID.get() == QStringLiteral("ombrix_mic"); }));
    // The system default is no stored choice at all.
    client({QStringLiteral("choose"), mic, systemDefault});
    EXPECT_TRUE(testenv::waitFor([] {
        return !DefaultsStore::standard().contains(QLatin1String(Settings::inputDeviceUID.name));
    }));

    // A chosen microphone that is not plugged in stays chosen and says so.
    settings->prefs.setMicUID(QStringLiteral("usb-gone"));
    choices = items(mic);
    EXPECT_EQ(choices.last(), QStringLiteral("* ") + localized("general.micMissing"));
}

TEST_F(SettingsDesktop, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    open();
    const QString launch = localized("general.launchAtLogin");
    EXPECT_FALSE(checked(launch));
    press(launch);
    EXPECT_TRUE(testenv::waitFor([&] { return QFileInfo::exists(autostart->entryPath()); }))
        << autostart->entryPath().toStdString() << " failed " << settings->prefs.launchFailed();
    EXPECT_TRUE(checked(launch));
    EXPECT_TRUE(testenv::readFile(autostart->entryPath()).contains("Exec=/usr/bin/ombrix"));
    press(launch);
    EXPECT_TRUE(testenv::waitFor([&] { return !QFileInfo::exists(autostart->entryPath()); }));
    EXPECT_FALSE(checked(launch));
    EXPECT_FALSE(settings->prefs.launchFailed());
}

TEST_F(SettingsDesktop, AdvancedPaneShowsTheServerCopiesTheReportAndHandlesRecordings)
{
    DefaultsStore::standard().setValue(Settings::serverURL.name,
                                       QStringLiteral("wss://ann:secret@gw.example.test/ws"));
    open(SettingsTab::advanced);
    EXPECT_EQ(client({QStringLiteral("text"), localized("advanced.server")}),
              QStringLiteral("wss://gw.example.test/ws"));
    EXPECT_FALSE(showing(localized("advanced.serverDefault")));

    clipboard.setText(QStringLiteral("before"));
    press(localized("advanced.copyDiagnostics"));
    EXPECT_TRUE(testenv::waitFor([&] { return clipboard.text() == u"Parlora report"; }));
    EXPECT_TRUE(showing(localized("advanced.copied")));
    EXPECT_TRUE(announcer.posted.contains(localized("advanced.copied")));

    const QString recording = localized("advanced.diagRecording");
    EXPECT_FALSE(checked(recording));
    press(recording);
    EXPECT_TRUE(testenv::waitFor([] { return Settings::diagnosticRecording.get(); }));

    press(localized("advanced.showInFinder"));
    EXPECT_TRUE(testenv::waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.value(0), QUrl::fromLocalFile(diagnosticsPath()));
    testenv::writeFile(diagnosticsPath() + QStringLiteral("/20250301-171530-3f9a1c.wav"), "x");
    press(localized("advanced.deleteAll"));
    EXPECT_TRUE(testenv::waitFor([&] { return QDir(diagnosticsPath()).isEmpty(); }));

    // Back to the built-in address: the default marker shows when the pane is shown again.
    DefaultsStore::standard().remove(QLatin1String(Settings::serverURL.name));
    open();
    EXPECT_TRUE(showing(localized("advanced.serverDefault")));
}

TEST_F(SettingsDesktop, HistoryPaneCapturesDeletesAndResetsTheRevertShortcut)
{
    DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
    // A dictation binding on Control + Alt + D.
    Settings::shortcutBindings.set({ShortcutBinding{
        QUuid::createUuid(),
        Shortcut(2, ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftOption}),
        TriggerMode::toggle}});
    open(SettingsTab::history);
    XTestKeys x;
    ASSERT_TRUE(x.isOpen());
    ASSERT_TRUE(
        testenv::waitFor([&] { return QApplication::activeWindow() == settings->window(); }));
    const auto chord = [&](std::initializer_list<unsigned long> modifiers, unsigned long key) {
        for (unsigned long m : modifiers)
            x.press(x.keyCodeOf(m));
        x.tap(x.keyCodeOf(key));
        for (unsigned long m : modifiers)
            x.release(x.keyCodeOf(m));
    };
    const QString change = localized("hist.shortcutChange");

    press(change);
    EXPECT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    EXPECT_TRUE(showing(localized("settings.pressKeys")));
    chord({}, XK_z);
    EXPECT_TRUE(testenv::waitFor([&] { return !history->recordingShortcut(); }));
    EXPECT_TRUE(showing(localized("hist.needsModifier")));

    press(change);
    ASSERT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    chord({XK_Control_L, XK_Alt_L}, XK_d);
    EXPECT_TRUE(testenv::waitFor([&] { return !history->recordingShortcut(); }));
    const QString duplicate = localized(
        "settings.duplicate",
        Shortcut(2, ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftOption}).label(true));
    EXPECT_TRUE(showing(duplicate));
    EXPECT_EQ(Settings::revertShortcut.get(), Settings::defaultRevertShortcut());

    press(change);
    ASSERT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    chord({XK_Control_L, XK_Shift_L}, XK_r);
    const Shortcut controlShiftR(15,
                                 ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftShift});
    EXPECT_TRUE(testenv::waitFor([&] { return Settings::revertShortcut.get() == controlShiftR; }));
    EXPECT_FALSE(showing(duplicate));
    EXPECT_TRUE(showing(controlShiftR.label(true)));

    press(localized("settings.deleteShortcut", controlShiftR.label(true)));
    EXPECT_TRUE(testenv::waitFor([] { return Settings::revertShortcut.get() == std::nullopt; }));
    EXPECT_TRUE(showing(localized("hist.shortcutNone")));
    press(localized("settings.reset"));
    EXPECT_TRUE(testenv::waitFor(
        [] { return Settings::revertShortcut.get() == Settings::defaultRevertShortcut(); }));
    EXPECT_EQ(history->revertShortcut(), Settings::defaultRevertShortcut());

    // A window shortcut is captured like any other key: Ctrl+W does not close the window.
    press(change);
    ASSERT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    chord({XK_Control_L}, XK_w);
    const Shortcut controlW(13, ModifierKeys{ModifierKeys::leftControl});
    EXPECT_TRUE(testenv::waitFor([&] { return Settings::revertShortcut.get() == controlW; }));
    testenv::pumpFor(200);
    EXPECT_TRUE(settings->window()->isVisible());

    // Another tab ends a capture still running.
    press(change);
    ASSERT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    tab("tab.general");
    EXPECT_TRUE(testenv::waitFor([&] { return !history->recordingShortcut(); }));
}

// The keys of a chord pressed in order and let go in reverse, as fingers do.
void chord(XTestKeys& x, std::initializer_list<unsigned long> keys)
{
    for (unsigned long k : keys)
        x.press(x.keyCodeOf(k));
    for (auto k = std::rbegin(keys); k != std::rend(keys); ++k)
        x.release(x.keyCodeOf(*k));
}

TEST_F(SettingsDesktop, ShortcutsPaneCapturesSidesRefusesDuplicatesAndResets)
{
    open(SettingsTab::shortcuts);
    XTestKeys x;
    ASSERT_TRUE(x.isOpen());
    ShortcutStore& store = settings->store;
    const QString add = localized("settings.add");
    const auto capture = [&](std::initializer_list<unsigned long> keys) {
        press(add);
        ASSERT_TRUE(testenv::waitFor([&] { return store.recording(); }));
        chord(x, keys);
        ASSERT_TRUE(testenv::waitFor([&] { return !store.recording(); }));
    };

    // While capturing, the pane offers the stop button and no command capture.
    press(add);
    ASSERT_TRUE(testenv::waitFor([&] { return store.recording(); }));
    EXPECT_TRUE(showing(localized("settings.pressKeys")));
    EXPECT_FALSE(client({"state", localized("settings.commandChange")})
                     .value_or(QString())
                     .split(u' ')
                     .contains(QStringLiteral("enabled")));
    x.tap(x.keyCodeOf(XK_Escape)); // cancels, taking nothing
    ASSERT_TRUE(testenv::waitFor([&] { return !store.recording(); }));
    EXPECT_EQ(store.bindings().size(), 2);

    // The right-hand keys and the left-hand ones are two shortcuts.
    const Shortcut right(ModifierKeys{ModifierKeys::rightControl, ModifierKeys::rightShift});
    const Shortcut left(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftShift});
    capture({XK_Control_R, XK_Shift_R});
    capture({XK_Control_L, XK_Shift_L});
    QList<ShortcutBinding> stored = Settings::shortcutBindings.get();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[2].shortcut, right);
    EXPECT_EQ(stored[3].shortcut, left);
    EXPECT_TRUE(showing(right.label(true)));
    EXPECT_TRUE(showing(left.label(true)));
    EXPECT_FALSE(showing(localized("settings.empty")));

    // Again: refused, said beside the dictation shortcuts, nothing stored.
    capture({XK_Control_R, XK_Shift_R});
    const QString duplicate = localized("settings.duplicate", right.label(true));
    EXPECT_TRUE(showing(duplicate));
    EXPECT_EQ(Settings::shortcutBindings.get().size(), 4);

    // Ctrl+W is captured, not the window's Close: no key reaches the window's own controls.
    capture({XK_Control_L, XK_w});
    const Shortcut controlW(13, ModifierKeys{ModifierKeys::leftControl});
    EXPECT_EQ(Settings::shortcutBindings.get().last().shortcut, controlW);
    EXPECT_FALSE(showing(duplicate)); // the next capture cleared it
    testenv::pumpFor(200);
    EXPECT_TRUE(settings->window()->isVisible());

    // The mode and the delete button of one row.
    press(localized("settings.segment", localized("settings.modeOf", right.label(true)),
                    localized("settings.toggle")));
    EXPECT_TRUE(testenv::waitFor(
        [&] { return Settings::shortcutBindings.get()[2].mode == TriggerMode::toggle; }));
    press(localized("settings.deleteShortcut", left.label(true)));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(left.label(true)); }));
    stored = Settings::shortcutBindings.get();
    EXPECT_EQ(stored.size(), 4);
    EXPECT_FALSE(std::any_of(stored.begin(), stored.end(),
                             [&](const ShortcutBinding& b) { return b.shortcut == left; }));

    // A command shortcut taken from the dictation ones is refused under the command section;
    // deleting the command shortcut leaves the none note with its buttons.
    press(localized("settings.commandChange"));
    ASSERT_TRUE(testenv::waitFor([&] { return store.recording(); }));
    chord(x, {XK_Control_R, XK_Shift_R});
    ASSERT_TRUE(testenv::waitFor([&] { return !store.recording(); }));
    EXPECT_TRUE(showing(duplicate));
    EXPECT_TRUE(store.recordingCommand());
    const Shortcut command = store.commandBinding()->shortcut;
    press(localized("settings.deleteShortcut", command.label(true)));
    EXPECT_TRUE(testenv::waitFor([] { return Settings::commandShortcut.get() == std::nullopt; }));
    EXPECT_TRUE(showing(localized("settings.commandNone")));
    press(localized("settings.resetCommand"));
    EXPECT_TRUE(testenv::waitFor([&] { return Settings::commandShortcut.get().has_value(); }));
    EXPECT_EQ(Settings::commandShortcut.get()->shortcut, command);
    EXPECT_FALSE(showing(duplicate)); // a reset clears the refusal

    // Reset: the two defaults again.
    press(localized("settings.reset"));
    EXPECT_TRUE(testenv::waitFor([] { return Settings::shortcutBindings.get().size() == 2; }));
    EXPECT_EQ(Settings::shortcutBindings.get()[0].shortcut,
              Shortcut(ModifierKeys{ModifierKeys::fn}));
    EXPECT_FALSE(showing(right.label(true)));

    // Another tab keeps a capture going; closing the window ends it.
    press(add);
    ASSERT_TRUE(testenv::waitFor([&] { return store.recording(); }));
    tab("tab.general");
    testenv::pumpFor(100);
    EXPECT_TRUE(store.recording());
    settings->window()->close();
    EXPECT_FALSE(store.recording());
}

// One capture at a time in the whole window: a Shortcuts capture goes on behind another tab,
// and the History pane's capture cannot start meanwhile.
TEST_F(SettingsDesktop, TheHistoryPaneCapturesNothingWhileTheShortcutsPaneDoes)
{
    open(SettingsTab::shortcuts);
    XTestKeys x;
    ASSERT_TRUE(x.isOpen());
    ShortcutStore& store = settings->store;
    const QString change = localized("hist.shortcutChange");
    const auto enabled = [&](const QString& name) {
        return client({"state", name})
            .value_or(QString())
            .split(u' ')
            .contains(QStringLiteral("enabled"));
    };

    press(localized("settings.add"));
    ASSERT_TRUE(testenv::waitFor([&] { return store.recording(); }));
    tab("hist.tab");
    ASSERT_TRUE(testenv::waitFor([&] { return showing(change); }));
    EXPECT_FALSE(enabled(change));
    // With OMBRIX_SCREENSHOT_DIR set, the pane is saved as it looks meanwhile.
    if (const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR"); !folder.isEmpty())
        settings->window()->grab().save(
            QStringLiteral("%1/history-during-shortcuts-capture-%2.png")
                .arg(folder, stringsBundle().preferredLocalizations().value(0)));
    history->startRecordingShortcut(); // asked all the same, the controller refuses too
    EXPECT_TRUE(store.recording());
    EXPECT_FALSE(history->recordingShortcut());

    // Escape ends the one capture running; then the History pane may capture.
    x.tap(x.keyCodeOf(XK_Escape));
    ASSERT_TRUE(testenv::waitFor([&] { return !store.recording(); }));
    EXPECT_FALSE(history->recordingShortcut());
    EXPECT_TRUE(testenv::waitFor([&] { return enabled(change); }));
    press(change);
    EXPECT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    x.tap(x.keyCodeOf(XK_Escape));
    EXPECT_TRUE(testenv::waitFor([&] { return !history->recordingShortcut(); }));
}

// With a German layout AltGr is ISO_Level3_Shift on the right Alt key: both panes take it as
// the right Option, stored side-less as Alt with the key.
TEST_F(SettingsDesktop, AltGrOfAGermanLayoutIsAltInBothCaptures)
{
    const QString setxkbmap = QStandardPaths::findExecutable(QStringLiteral("setxkbmap"));
    if (setxkbmap.isEmpty())
        GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_EQ(QProcess::execute(setxkbmap, {QStringLiteral("de")}), 0);
    // The private display's layout goes back for the tests after this one.
    const auto restore = qScopeGuard([&] { QProcess::execute(setxkbmap, {QStringLiteral("us")}); });
    DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
    XTestKeys x; // opened after the change: it reads the German keymap
    ASSERT_TRUE(x.isOpen());
    constexpr quint8 rightAlt = 108; // the AltGr key (evdev 100)
    ASSERT_EQ(XkbKeycodeToKeysym(x.raw(), rightAlt, 0, 0), XK_ISO_Level3_Shift);
    const quint8 z = x.keyCodeOf(XK_z);
    const Shortcut altZ(*KeyCodes::macFromX(z), ModifierKeys{ModifierKeys::leftOption});
    const auto altGrZ = [&] {
        x.press(rightAlt);
        x.tap(z);
        x.release(rightAlt);
    };

    open(SettingsTab::history);
    press(localized("hist.shortcutChange"));
    ASSERT_TRUE(testenv::waitFor([&] { return history->recordingShortcut(); }));
    altGrZ();
    ASSERT_TRUE(testenv::waitFor([&] { return !history->recordingShortcut(); }));
    EXPECT_EQ(history->shortcutMessage(), std::nullopt);
    EXPECT_EQ(Settings::revertShortcut.get(), altZ);

    tab("tab.shortcuts");
    press(localized("settings.add"));
    ASSERT_TRUE(testenv::waitFor([&] { return settings->store.recording(); }));
    altGrZ();
    ASSERT_TRUE(testenv::waitFor([&] { return !settings->store.recording(); }));
    EXPECT_EQ(Settings::shortcutBindings.get().last().shortcut, altZ);
}

// Shortcuts edited outside while the application runs: the window shows them when it opens
// and hands them to the engine.
TEST_F(SettingsDesktop, ShortcutsEditedOutsideShowWhenTheWindowOpens)
{
    QList<QList<ShortcutBinding>> handed;
    settings->store.onChange = [&](const QList<ShortcutBinding>& bindings,
                                   const std::optional<ShortcutBinding>&,
                                   double) { handed << bindings; };
    const ShortcutBinding outside{
        QUuid::createUuid(),
        Shortcut(2, ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftOption}),
        TriggerMode::toggle};
    Settings::shortcutBindings.set({outside});
    open(SettingsTab::shortcuts);
    EXPECT_TRUE(testenv::waitFor([&] { return showing(outside.shortcut.label(true)); }));
    EXPECT_EQ(settings->store.bindings(), QList{outside});
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_EQ(handed.last(), QList{outside});
}

TEST_F(SettingsDesktop, ToggleLimitChoicesAndTheFnWarning)
{
    settings->store.setMaxToggleSeconds(45);
    open(SettingsTab::shortcuts);
    const QString limit = localized("settings.maxToggle");
    const auto seconds = [](int n) { return localized("settings.seconds", n); };
    const auto minutes = [](int n) { return localized("settings.minutes", n); };
    EXPECT_EQ(items(limit), (QStringList{seconds(30), "* " + seconds(45), minutes(1), minutes(2),
                                         minutes(5), minutes(10)}));
    client({"choose", limit, minutes(1)});
    EXPECT_TRUE(testenv::waitFor([] { return Settings::maxToggleSeconds.get() == 60; }));
    EXPECT_EQ(items(limit),
              (QStringList{seconds(30), "* " + minutes(1), minutes(2), minutes(5), minutes(10)}));
    settings->store.setMaxToggleSeconds(90); // not a whole minute's count: in seconds
    EXPECT_TRUE(items(limit).contains("* " + seconds(90)));

    // Fn alone is a default binding: the warning, and the keyboard settings from it.
    const QString warning = localized("settings.fnWarning", localized("fn.systemDefault"));
    EXPECT_TRUE(showing(warning));
    press(localized("settings.openKeyboard"));
    EXPECT_TRUE(testenv::waitFor([&] { return !permissions.opened.isEmpty(); }));
    EXPECT_EQ(permissions.opened, QList{SystemPermissions::Pane::keyboard});
    press(
        localized("settings.deleteShortcut", Shortcut(ModifierKeys{ModifierKeys::fn}).label(true)));
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(warning); }));
}

TEST_F(SettingsDesktop, NoKeyboardSettingsButtonWhereTheDesktopHasNone)
{
    permissions.unavailable = {SystemPermissions::Pane::keyboard};
    open(SettingsTab::shortcuts);
    // Fn alone is a default binding: the warning shows, without a button that does nothing.
    EXPECT_TRUE(testenv::waitFor(
        [&] { return showing(localized("settings.fnWarning", localized("fn.systemDefault"))); }));
    EXPECT_FALSE(showing(localized("settings.openKeyboard")));
}

TEST_F(SettingsDesktop, AShortcutTheDesktopRefusedIsSaidInThePane)
{
    open(SettingsTab::shortcuts);
    const Shortcut chord(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand});
    const QString refused = localized("settings.desktopRefused", chord.label(true));
    EXPECT_FALSE(showing(refused));
    settings->store.setRefused({chord});
    EXPECT_TRUE(testenv::waitFor([&] { return showing(refused); }));
    if (const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR"); !folder.isEmpty())
        settings->window()->grab().save(
            QStringLiteral("%1/shortcuts-refused-%2.png")
                .arg(folder, stringsBundle().preferredLocalizations().value(0)));
    settings->store.setRefused({});
    EXPECT_TRUE(testenv::waitFor([&] { return !showing(refused); }));
}

TEST_F(SettingsDesktop, HandoffSwitchesAndTheBypassOnlyAfterItsConfirmation)
{
    open(SettingsTab::shortcuts);
    settings->window()->close();
    open();
    // Showing the pane writes nothing.
    for (const char* key : {Settings::handoffEnabled.name, Settings::handoffBypass.name,
                            Settings::enterCommandEnabled.name})
        EXPECT_FALSE(DefaultsStore::standard().contains(QLatin1String(key))) << key;

    const QString handoff = localized("handoff.setting");
    const QString bypass = localized("handoff.bypass");
    EXPECT_FALSE(showing(bypass));
    press(handoff);
    EXPECT_TRUE(testenv::waitFor([] { return Settings::handoffEnabled.get(); }));
    EXPECT_TRUE(showing(bypass));

    // Cancelled: the switch stays off, nothing stored.
    press(bypass);
    press(localized("handoff.bypassCancel"));
    EXPECT_FALSE(showing(localized("handoff.bypassOn")));
    EXPECT_FALSE(checked(bypass));
    EXPECT_FALSE(Settings::handoffBypass.get());
    // Confirmed.
    press(bypass);
    press(localized("handoff.bypassOn"));
    EXPECT_TRUE(testenv::waitFor([] { return Settings::handoffBypass.get(); }));
    EXPECT_TRUE(checked(bypass));

    // Hand-off off hides the bypass and keeps it; back on, it shows as it was.
    press(handoff);
    EXPECT_TRUE(testenv::waitFor([] { return !Settings::handoffEnabled.get(); }));
    EXPECT_FALSE(showing(bypass));
    EXPECT_TRUE(Settings::handoffBypass.get());
    press(handoff);
    EXPECT_TRUE(checked(bypass));
    // Off needs no confirmation.
    press(bypass);
    EXPECT_TRUE(testenv::waitFor([] { return !Settings::handoffBypass.get(); }));

    press(localized("cmdx.enterSetting"));
    EXPECT_TRUE(testenv::waitFor([] { return Settings::enterCommandEnabled.get(); }));
}

TEST_F(SettingsDesktop, ModesPaneShowsRulesMadeElsewhereAndEditsThem)
{
    testenv::writeFile(qEnvironmentVariable("XDG_DATA_HOME") +
                           QStringLiteral("/applications/org.example.Notes.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    Settings::setModeSettings(ModeSettings{true, DictationMode::dev, {}});
    open(SettingsTab::modes);
    const QString autoMode = localized("modes.auto");
    const QString manual = localized("modes.manual");
    EXPECT_TRUE(checked(autoMode));
    EXPECT_FALSE(showing(manual));
    EXPECT_TRUE(showing(localized("modes.rulesEmpty")));

    // A mode command made two rules while the window was closed.
    settings->window()->close();
    Settings::appModeOverrides.set(
        {{"org.example.Notes", DictationMode::daily}, {"org.example.Gone", DictationMode::dev}});
    open();
    const QString notesMode = localized("modes.modeOf", QStringLiteral("Notes"));
    const QString everyday = DictationFlow::modeName(DictationMode::daily);
    const QString developer = DictationFlow::modeName(DictationMode::dev);
    const auto segment = [](const QString& title, const QString& option) {
        return localized("settings.segment", title, option);
    };
    EXPECT_TRUE(checked(segment(notesMode, everyday)));
    EXPECT_TRUE(
        showing(segment(localized("modes.modeOf", QStringLiteral("org.example.Gone")), developer)));
    EXPECT_FALSE(showing(localized("modes.rulesEmpty")));

    press(segment(notesMode, developer));
    EXPECT_TRUE(testenv::waitFor([] {
        return Settings::appModeOverrides.get().value("org.example.Notes") == DictationMode::dev;
    }));
    press(localized("modes.deleteRule", QStringLiteral("Notes")));
    EXPECT_TRUE(testenv::waitFor([] { return Settings::appModeOverrides.get().size() == 1; }));
    EXPECT_EQ(Settings::appModeOverrides.get().value("org.example.Gone"), DictationMode::dev);

    press(autoMode);
    EXPECT_TRUE(testenv::waitFor([] { return !Settings::autoModeEnabled.get(); }));
    EXPECT_TRUE(checked(segment(manual, developer)));
    press(segment(manual, everyday));
    EXPECT_TRUE(
        testenv::waitFor([] { return Settings::manualMode.get() == DictationMode::daily; }));
    press(localized("modes.deleteRule", QStringLiteral("org.example.Gone")));
    EXPECT_TRUE(testenv::waitFor([&] { return showing(localized("modes.rulesEmpty")); }));
}

TEST_F(SettingsDesktop, GeneralFieldsStartAtOneEdge)
{
    open(SettingsTab::general);
    const auto fieldLeft = [&](const char* key) {
        for (auto* combo : settings->window()->findChildren<QComboBox*>())
            if (combo->accessibleName() == localized(key))
                return combo->mapTo(settings->window(), QPoint(0, 0)).x();
        ADD_FAILURE() << "no field " << key;
        return -1;
    };
    EXPECT_EQ(fieldLeft("general.language"), fieldLeft("general.mic"));
}

// Counts the wheel events that reach a widget.
struct WheelCount : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        return false;
    }
};

// What the wheel would turn: the value a user sees in the control.
QString valueOf(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->text();
    return QString::number(static_cast<QAbstractSlider*>(control)->value());
}

// Real wheel turns (X buttons 4 and 5) over every combo box, spin box and slider of every pane
// leave the setting alone and scroll the pane, unless the control has the keyboard focus.
TEST_F(SettingsDesktop, TheWheelScrollsThePaneOverAControlWithoutTheFocus)
{
    Settings::maxToggleSeconds.set(120);
    open();
    XTestKeys x;
    ASSERT_TRUE(x.isOpen());
    QTabWidget* tabWidget = tabs();
    int guarded = 0;
    for (int i = 0; i < tabWidget->count(); ++i) {
        tabWidget->setCurrentIndex(i);
        QWidget* page = tabWidget->currentWidget();
        // A pane too long for the window scrolls; the wheel goes there, or else to the page.
        auto* scroll = page->findChild<QScrollArea*>();
        QWidget* holder = scroll ? scroll->viewport() : page;
        std::vector<QWidget*> controls;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                 qobject_cast<QAbstractSlider*>(w)) &&
                !qobject_cast<QScrollBar*>(w) && w->isVisibleTo(page))
                controls.push_back(w);
        }
        for (QWidget* control : controls) {
            ++guarded;
            const std::string what = tabWidget->tabText(i).toStdString() + " / " +
                                     control->accessibleName().toStdString();
            tabWidget->tabBar()->setFocus();
            QScrollBar* bar = scroll ? scroll->verticalScrollBar() : nullptr;
            if (scroll)
                scroll->ensureWidgetVisible(control);
            testenv::pumpFor(50);
            const QString before = valueOf(control);
            const QByteArray stored = testenv::readFile(DefaultsStore::standardPath());
            const int from = bar ? bar->value() : 0;
            // Down while the pane can go down, else up.
            const bool down = !bar || from < bar->maximum();
            WheelCount seen;
            holder->installEventFilter(&seen);
            const QPoint centre = control->mapToGlobal(control->rect().center());
            x.moveTo(centre.x(), centre.y());
            ASSERT_TRUE(testenv::waitFor([&] {
                QWidget* under = QApplication::widgetAt(centre);
                return under && (under == control || control->isAncestorOf(under));
            })) << what;
            for (int n = 0; n < 3; ++n)
                x.click(down ? 5 : 4);
            // Every turn went past the control to the pane.
            EXPECT_TRUE(testenv::waitFor([&] { return seen.count == 3; })) << what;
            holder->removeEventFilter(&seen);
            if (bar && bar->maximum() > 0) {
                EXPECT_NE(bar->value(), from) << what;
            }
            EXPECT_EQ(valueOf(control).toStdString(), before.toStdString()) << what;
            EXPECT_FALSE(control->hasFocus()) << what;
            EXPECT_EQ(testenv::readFile(DefaultsStore::standardPath()).toStdString(),
                      stored.toStdString())
                << what;
        }
    }
    EXPECT_GE(guarded, 3); // the dictation language, the microphone, the toggle limit

    // With the keyboard focus the control takes the wheel, as the user asked for it.
    open(SettingsTab::shortcuts);
    auto* combo = tabs()->currentWidget()->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    combo->setFocus(Qt::TabFocusReason); // as tabbing to it does
    ASSERT_TRUE(testenv::waitFor([&] { return combo->hasFocus(); }));
    tabs()->currentWidget()->findChild<QScrollArea*>()->ensureWidgetVisible(combo);
    testenv::pumpFor(50);
    const QPoint centre = combo->mapToGlobal(combo->rect().center());
    x.moveTo(centre.x(), centre.y());
    ASSERT_TRUE(testenv::waitFor([&] { return QApplication::widgetAt(centre) == combo; }));
    x.click(5);
    EXPECT_TRUE(testenv::waitFor([] { return Settings::maxToggleSeconds.get() == 300; }));
}

// The names of the window manager's allowed actions on a window (_NET_WM_ALLOWED_ACTIONS).
QStringList allowedActions(Display* display, WId window)
{
    QStringList names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ALLOWED_ACTIONS", False),
                           0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, atoms[i]);
            names << QString::fromLatin1(name);
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

// Every pane's name is in view at once and whole, in both languages and in each style the
// desktop may give (light and dark): no scroll arrows, no name cut short. The window has a
// fixed size, so the window manager offers no maximize.
TEST_F(SettingsDesktop, EveryTabIsInViewInEitherLanguageAndStyle)
{
    settings->setPane(SettingsTab::dictionary,
                      [](SettingsWindow&) -> QWidget* { return new QWidget; });
    settings->setPane(SettingsTab::account,
                      [this](SettingsWindow&) -> QWidget* { return new AccountPane(account); });
    open();
    QTabWidget* tabWidget = tabs();
    ASSERT_EQ(tabWidget->count(), int(settingsTabs.size()));
    QTabBar* bar = tabWidget->tabBar();

    XTestKeys x;
    ASSERT_TRUE(x.isOpen());
    QStringList actions;
    EXPECT_TRUE(testenv::waitFor([&] {
        actions = allowedActions(x.raw(), settings->window()->winId());
        return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
    }));
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")))
        << actions.join(u' ').toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")))
        << actions.join(u' ').toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")))
        << actions.join(u' ').toStdString();

    const QString original = QApplication::style()->name();
    QStringList styles{original};
    for (const QString& name :
         {QStringLiteral("Fusion"), QStringLiteral("Adwaita"), QStringLiteral("Adwaita-Dark")}) {
        if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive) &&
            !styles.contains(name, Qt::CaseInsensitive))
            styles << name;
    }
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    for (const char* language : {"en", "ko"}) {
        const StringsBundle bundle({QString::fromLatin1(language)});
        for (int i = 0; i < tabWidget->count(); ++i)
            tabWidget->setTabText(i, bundle.text(settingsTabs[i].labelKey));
        for (const QString& style : styles) {
            QApplication::setStyle(style);
            testenv::pumpFor(100);
            const std::string what = std::string(language) + " " + style.toStdString();
            EXPECT_TRUE(tabWidget->rect().contains(bar->geometry())) << what;
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                EXPECT_TRUE(bar->rect().contains(tab)) << what << " " << i;
                EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                    << what << " " << i;
            }
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
                EXPECT_FALSE(arrow->isVisible()) << what;
            if (!folder.isEmpty())
                settings->window()->grab().save(
                    QStringLiteral("%1/tabs-%2-%3.png")
                        .arg(folder, QLatin1String(language), style.toLower()));
        }
    }
    QApplication::setStyle(original);
}

// Where no panel shows the tray icon the window carries the tray's menu behind a button beside
// the tabs: every tab stays in view with it and its name is not cut, in either language. With
// OMBRIX_SCREENSHOT_DIR set it is saved there as menubutton-<language>-<light|dark>.png (the
// panes in the process's language, the tabs and the button in each).
TEST_F(SettingsDesktop, TheTrayMenuButtonFitsBesideEveryTabInEitherLanguage)
{
    const bool dark = testenv::darkRun();
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    settings->setPane(SettingsTab::dictionary,
                      [](SettingsWindow&) -> QWidget* { return new QWidget; });
    settings->setPane(SettingsTab::account,
                      [this](SettingsWindow&) -> QWidget* { return new AccountPane(account); });
    QMenu menu;
    menu.addAction(localized("menu.settings"));
    menu.addAction(localized("menu.quit"));
    settings->setStatusMenu(&menu);
    open();
    QToolButton* button = settings->menuButton();
    ASSERT_TRUE(button);
    QTabWidget* tabWidget = tabs();
    ASSERT_EQ(tabWidget->count(), int(settingsTabs.size()));
    QTabBar* bar = tabWidget->tabBar();
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const char* language : {"en", "ko"}) {
        const StringsBundle bundle({QString::fromLatin1(language)});
        for (int i = 0; i < tabWidget->count(); ++i)
            tabWidget->setTabText(i, bundle.text(settingsTabs[i].labelKey));
        button->setText(bundle.text("settings.menuButton"));
        testenv::pumpFor(100);
        const QRect place(button->mapTo(settings->window(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << language;
        EXPECT_TRUE(settings->window()->rect().contains(place)) << language;
        EXPECT_GE(button->width(), button->sizeHint().width()) << language;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            EXPECT_TRUE(bar->rect().contains(tab)) << language << " " << i;
            EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                << language << " " << i;
            EXPECT_FALSE(
                QRect(bar->mapTo(settings->window(), tab.topLeft()), tab.size()).intersects(place))
                << language << " " << i;
        }
        if (!folder.isEmpty())
            settings->window()->grab().save(QStringLiteral("%1/menubutton-%2-%3.png")
                                                .arg(folder, QLatin1String(language), look));
    }
    // Read by its name, as the window's language gives it.
    button->setText(localized("settings.menuButton"));
    EXPECT_TRUE(showing(localized("settings.menuButton")));
    if (dark)
        QApplication::setPalette(QPalette());
}

// Every pane fits the fixed window, tabs included. With OMBRIX_SCREENSHOT_DIR set, each pane
// is also saved there as <tab>-<language>-<light|dark>.png to be looked at; OMBRIX_DARK=1
// gives the window a dark palette first, as a dark desktop theme does.
TEST_F(SettingsDesktop, EveryPaneFitsTheWindow)
{
    const bool dark = testenv::darkRun();
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    // A rule, so the Modes pane shows one of its rows.
    Settings::appModeOverrides.set({{"org.gnome.TextEditor", DictationMode::daily}});
    open();
    QTabWidget* tabWidget = tabs();
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    const QString language = stringsBundle().preferredLocalizations().value(0);
    const char* names[] = {"general", "modes", "shortcuts", "history", "advanced"};
    std::optional<QStringList> background;
    for (int i = 0; i < tabWidget->count(); ++i) {
        tabWidget->setCurrentIndex(i);
        testenv::pumpFor(100);
        QWidget* page = tabWidget->currentWidget();
        // Every text is shown as written, none left to Qt's guess at markup.
        EXPECT_EQ(testenv::labelsLeftToGuess(page).join(u'|').toStdString(), "") << i;
        // One background for all panes, those that scroll included, as the window shows them:
        // the same in the left margin of each (the tab's pane shades from top to bottom).
        const QImage window = settings->window()->grab().toImage();
        const qreal ratio = window.devicePixelRatio();
        const QPoint origin = page->mapTo(settings->window(), QPoint(0, 0));
        QStringList margin;
        for (const int y : {page->height() / 2, page->height() - 3})
            margin << QColor(
                          window.pixel(QPointF(QPointF(origin + QPoint(3, y)) * ratio).toPoint()))
                          .name();
        if (!background)
            background = margin;
        EXPECT_EQ(margin.join(u' ').toStdString(), background->join(u' ').toStdString())
            << names[i];
        // The page's content asks for no more room than the page has.
        EXPECT_LE(page->minimumSizeHint().height(), page->height()) << i;
        EXPECT_LE(page->minimumSizeHint().width(), page->width()) << i;
        const QImage shot = settings->window()->grab().toImage();
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(560, 500));
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        if (!folder.isEmpty())
            shot.save(QStringLiteral("%1/%2-%3-%4.png")
                          .arg(folder, QLatin1String(names[i]), language, look));
        // A pane longer than the window is also shot scrolled to its end.
        if (auto* scroll = page->findChild<QScrollArea*>();
            scroll && scroll->verticalScrollBar()->maximum() > 0 && !folder.isEmpty()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            testenv::pumpFor(100);
            settings->window()->grab().save(
                QStringLiteral("%1/%2-end-%3-%4.png")
                    .arg(folder, QLatin1String(names[i]), language, look));
        }
    }
    if (dark)
        QApplication::setPalette(QPalette());
}

} // namespace
