// services: wm x11 dbus atspi
// The Shortcuts pane's GNOME keybindings, driven over the accessibility bus as a screen-reader
// user would, against GNOME's real settings (GSettings on the test's private bus, dconf
// activated there) and read back with the real `gsettings` tool. The section shows only in a
// GNOME Wayland session without a shortcut portal; the session is given, not probed.
#include "app/account/AccountState.h"
#include "app/settings/DesktopKeybindingsSection.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "platform/linux/GnomeKeybindings.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "TestEnv.h"
#include "XTestKeys.h"

#include <QApplication>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

const QString program = QStringLiteral("/opt/Parlora Test/bin/ombrix");
const QString media = QString::fromLatin1(GnomeKeybindings::listSchema);
const QString entry = QString::fromLatin1(GnomeKeybindings::entrySchema);
const QString userPath =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");
const QString otherPath =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1/");

// The real tool, as the user's desktop reads the settings.
QString gsettings(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), args);
    EXPECT_TRUE(process.waitForFinished(20000)) << args.join(u' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString listed()
{
    return gsettings({QStringLiteral("get"), media, QStringLiteral("custom-keybindings")});
}

QString entryKey(const QString& path, const char* key)
{
    return gsettings({QStringLiteral("get"), entry + u':' + path, QLatin1String(key)});
}

struct GnomeKeys : ::testing::Test
{
    MemoryPasteboard clipboard;
    RecordingAnnouncer announcer;
    AccountState account;
    ShortcutCapture capture;
    GnomeKeybindings gnome;
    std::unique_ptr<SettingsWindow> settings;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        // The launcher's own settings folder: dconf's service, started on the private bus,
        // writes there, and its clients read the database from the same place.
        qputenv("GSETTINGS_BACKEND", "dconf");
        if (!gnome.available())
            GTEST_SKIP() << "GNOME's media-keys schemas are not installed";
        // The user's own keybindings, which must survive ours in their order.
        gsettings({QStringLiteral("set"), media, QStringLiteral("custom-keybindings"),
                   QStringLiteral("['%1', '%2']").arg(userPath, otherPath)});
        gsettings({QStringLiteral("set"), entry + u':' + userPath, QStringLiteral("binding"),
                   QStringLiteral("<Super>t")});
        gsettings({QStringLiteral("set"), entry + u':' + userPath, QStringLiteral("command"),
                   QStringLiteral("gnome-terminal")});
    }

    void TearDown() override
    {
        if (settings && settings->window())
            settings->window()->close();
        for (const auto& action : DesktopKeybindingsSection::actions())
            gnome.remove(QLatin1String(action.id));
        gsettings({QStringLiteral("reset-recursively"), media});
    }

    void make(DesktopSession session)
    {
        settings = std::make_unique<SettingsWindow>(SettingsWindow::Services{
            .account = account,
            .diagnostics = [] { return QString(); },
            .clipboard = clipboard,
            .announcer = announcer,
            .capture = capture,
            .session = session,
            .keybindings = &gnome,
            .keybindingProgram = program,
        });
        settings->show(SettingsTab::shortcuts);
        ASSERT_TRUE(testenv::waitFor(
            [&] { return QApplication::activeWindow() == settings->window(); }, 5000));
    }

    QString title(size_t i) { return localized(DesktopKeybindingsSection::actions()[i].titleKey); }
    QString create(size_t i) { return localized("gnomeKeys.createOf", title(i)); }
    QString remove(size_t i) { return localized("gnomeKeys.removeOf", title(i)); }

    void screenshot(const char* name)
    {
        const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        const QString language = stringsBundle().preferredLocalizations().value(0);
        const QString look = testenv::darkRun() ? QStringLiteral("dark") : QStringLiteral("light");
        testenv::pumpFor(100);
        settings->window()->grab().save(
            QStringLiteral("%1/%2-%3-%4.png").arg(folder, QLatin1String(name), language, look));
    }
};

TEST_F(GnomeKeys, CreateWritesOurKeybindingAndRemoveTakesItAwayKeepingTheUsersOwn)
{
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    make(DesktopSession{DesktopSession::Kind::gnomeWayland, 0});
    EXPECT_TRUE(atspi::showing(localized("gnomeKeys.limits")));
    EXPECT_TRUE(atspi::showing(create(0)));
    screenshot("gnome-keybindings");

    // The toggle with the proposed chord: listed after the user's, running this program.
    atspi::press(create(0));
    const QString toggle = GnomeKeybindings::pathOf(QStringLiteral("toggle"));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(remove(0)); }));
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2', '%3']").arg(userPath, otherPath, toggle));
    EXPECT_EQ(entryKey(toggle, "binding"), QStringLiteral("'<Alt><Super>d'"));
    EXPECT_EQ(entryKey(toggle, "command"),
              QStringLiteral("\"'/opt/Parlora Test/bin/ombrix' --toggle\""));
    EXPECT_EQ(entryKey(toggle, "name"),
              QStringLiteral("'%1'").arg(localized("gnomeKeys.entryName", title(0))));
    // The others only when asked for.
    EXPECT_TRUE(atspi::showing(create(1)));
    EXPECT_TRUE(atspi::showing(create(2)));

    atspi::press(create(2));
    const QString revert = GnomeKeybindings::pathOf(QStringLiteral("revert-last"));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(remove(2)); }));
    EXPECT_EQ(entryKey(revert, "command"),
              QStringLiteral("\"'/opt/Parlora Test/bin/ombrix' --revert-last\""));
    screenshot("gnome-keybindings-made");

    atspi::press(remove(0));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(create(0)); }));
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2', '%3']").arg(userPath, otherPath, revert));
    EXPECT_EQ(entryKey(toggle, "binding"), QStringLiteral("''")); // its keys gone too
    atspi::press(remove(2));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(create(2)); }));
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2']").arg(userPath, otherPath));
    // The user's entry untouched.
    EXPECT_EQ(entryKey(userPath, "binding"), QStringLiteral("'<Super>t'"));
    EXPECT_EQ(entryKey(userPath, "command"), QStringLiteral("'gnome-terminal'"));
    if (testenv::darkRun())
        QApplication::setPalette(QPalette());
}

// Other keys come from the pane's capture: a key GNOME cannot bind alone is refused there and
// the capture goes on; a key with modifiers becomes the chord the keybinding is made with.
TEST_F(GnomeKeys, OtherKeysComeFromTheCapture)
{
    make(DesktopSession{DesktopSession::Kind::gnomeWayland, 0});
    XTestKeys user;
    ASSERT_TRUE(user.isOpen());
    atspi::press(localized("gnomeKeys.changeOf", title(0)));
    ASSERT_TRUE(testenv::waitFor([&] { return capture.running(); }));
    user.tap(user.keyCodeOf(XK_k));
    EXPECT_TRUE(
        testenv::waitFor([&] { return atspi::showing(localized("gnomeKeys.needsModifier")); }));
    EXPECT_TRUE(capture.running());
    const quint8 control = user.keyCodeOf(XK_Control_L), alt = user.keyCodeOf(XK_Alt_L);
    user.press(control);
    user.press(alt);
    user.tap(user.keyCodeOf(XK_k));
    user.release(alt);
    user.release(control);
    EXPECT_TRUE(testenv::waitFor([&] { return !capture.running(); }));
    EXPECT_TRUE(atspi::showing(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_FALSE(atspi::showing(localized("gnomeKeys.needsModifier")));
    atspi::press(create(0));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(remove(0)); }));
    EXPECT_EQ(entryKey(GnomeKeybindings::pathOf(QStringLiteral("toggle")), "binding"),
              QStringLiteral("'<Control><Alt>k'"));
}

// A keybinding made earlier (or edited in GNOME's settings) shows as GNOME holds it, and one
// taken away there is gone when the window opens again.
TEST_F(GnomeKeys, AKeybindingMadeEarlierShowsWithItsRemoveButton)
{
    gnome.write(QStringLiteral("command-toggle"),
                {QStringLiteral("x"), QStringLiteral("ombrix --command-toggle"),
                 QStringLiteral("<Control><Alt>F9")});
    make(DesktopSession{DesktopSession::Kind::gnomeWayland, 0});
    EXPECT_TRUE(atspi::showing(remove(1)));
    EXPECT_TRUE(atspi::showing(QStringLiteral("Ctrl+Alt+F9")));
    EXPECT_TRUE(atspi::showing(create(0)));

    // Taken out of GNOME's list there: the window opened again says so.
    gsettings({QStringLiteral("set"), media, QStringLiteral("custom-keybindings"),
               QStringLiteral("['%1']").arg(userPath)});
    settings->window()->close();
    settings->show(SettingsTab::shortcuts);
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(create(1)); }));
}

// Elsewhere the section is absent: X11, Plasma, and a GNOME with the portal.
TEST_F(GnomeKeys, TheSectionShowsOnlyOnGnomeWaylandWithoutThePortal)
{
    using Kind = DesktopSession::Kind;
    const struct
    {
        DesktopSession session;
        bool shown;
    } cases[] = {
        {{Kind::gnomeWayland, 0}, true},
        {{Kind::gnomeWayland, 1}, false},
        {{Kind::kwinWayland, 1}, false},
        {{Kind::x11, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.session.kind) * 10 + int(c.session.globalShortcutsVersion));
        make(c.session);
        QWidget* pane = settings->window()->findChild<QTabWidget*>()->currentWidget();
        EXPECT_EQ(pane->findChild<DesktopKeybindingsSection*>() != nullptr, c.shown);
        settings->window()->close();
        settings.reset();
    }
}

} // namespace
