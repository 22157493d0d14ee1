// services: x11 dbus atspi pulse
// The settings window on a real desktop, driven as a screen-reader user would: a client of
// the accessibility bus (tests/support/atspi-client, over python3-pyatspi) finds each control
// by its accessible name, presses or toggles it and reads its state. The microphones are the
// test PulseAudio server's, the login item is the XDG autostart entry.
#include "app/account/AccountState.h"
#include "app/diagnostics/DiagnosticRecorder.h"
#include "app/history/HistoryController.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/XdgAutostart.h"

#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "FakeKeyMonitor.h"
#include "ManualClock.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "XTestKeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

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
    std::unique_ptr<HistoryController> history;
    std::unique_ptr<DiagnosticFolder> folder;
    QList<QUrl> opened;
    AccountState account;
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
            HistoryController::Services{frontApp, a11y, clipboard, announcer, keyMonitor, clock},
            tmp.path() + QStringLiteral("/history.json"));
        folder = std::make_unique<DiagnosticFolder>(diagnosticsPath(), [this](const QUrl& url) {
            opened << url;
            return true;
        });
        settings = std::make_unique<SettingsWindow>(SettingsWindow::Services{
            .account = account,
            .diagnostics = [] { return QStringLiteral("Parlora report"); },
            .clipboard = clipboard,
            .announcer = announcer,
            .audioDevices = &devices,
            .loginItem = autostart.get(),
            .history = history.get(),
            .diagnosticFolder = folder.get(),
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
    std::optional<QString> client(const QStringList& args)
    {
        QProcess process;
        process.setProgram(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/atspi-client"));
        process.setArguments(QStringList{QString::number(QCoreApplication::applicationPid())} +
                             args);
        process.start();
        // The application answers the client's questions from this event loop.
        const bool done =
            testenv::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
        EXPECT_TRUE(done) << args.join(u' ').toStdString();
        if (!done) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        const QString err = QString::fromUtf8(process.readAllStandardError());
        if (process.exitCode() != 0) {
            ADD_FAILURE() << args.join(u' ').toStdString() << ": " << err.toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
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
    EXPECT_EQ(labels, (QStringList{localized("tab.general"), localized("hist.tab"),
                                   localized("tab.advanced")}));
    EXPECT_EQ(settings->nav.tab(), SettingsTab::general);
    for (int i = 0; i < tabs()->count(); ++i)
        EXPECT_FALSE(tabs()->tabIcon(i).isNull()) << i;

    // A chosen pane is where the window opens next, unless a caller names one.
    tab("tab.advanced");
    EXPECT_TRUE(testenv::waitFor([&] { return settings->nav.tab() == SettingsTab::advanced; }));
    window->close();
    settings->show();
    EXPECT_EQ(tabs()->currentIndex(), 2);
    open(SettingsTab::history);
    EXPECT_EQ(tabs()->currentIndex(), 1);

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

// Every pane fits the fixed window, tabs included. With OMBRIX_SCREENSHOT_DIR set, each pane
// is also saved there as <tab>-<language>-<light|dark>.png to be looked at; OMBRIX_DARK=1
// gives the window a dark palette first, as a dark desktop theme does.
TEST_F(SettingsDesktop, EveryPaneFitsTheWindow)
{
    const bool dark = qEnvironmentVariable("OMBRIX_DARK") == u"1";
    if (dark) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
        QApplication::setPalette(palette);
    }
    open();
    QTabWidget* tabWidget = tabs();
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    const QString language = stringsBundle().preferredLocalizations().value(0);
    const char* names[] = {"general", "history", "advanced"};
    for (int i = 0; i < tabWidget->count(); ++i) {
        tabWidget->setCurrentIndex(i);
        testenv::pumpFor(100);
        QWidget* page = tabWidget->currentWidget();
        // The page's content asks for no more room than the page has.
        EXPECT_LE(page->minimumSizeHint().height(), page->height()) << i;
        EXPECT_LE(page->minimumSizeHint().width(), page->width()) << i;
        const QImage shot = settings->window()->grab().toImage();
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(560, 500));
        if (!folder.isEmpty())
            shot.save(QStringLiteral("%1/%2-%3-%4.png")
                          .arg(folder, QLatin1String(names[i]), language,
                               dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    // All tabs are in sight: no scroll buttons on the tab bar.
    const QTabBar* bar = tabWidget->tabBar();
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), bar->width());
    if (dark)
        QApplication::setPalette(QPalette());
}

} // namespace
