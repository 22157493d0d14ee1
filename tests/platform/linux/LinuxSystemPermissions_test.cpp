// services: x11
// Linux permissions: Input Monitoring is an X11 display with XInput2, the settings pages are
// the desktop's own where it has them.
#include "platform/linux/LinuxSystemPermissions.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using Pane = SystemPermissions::Pane;
using Command = LinuxSystemPermissions::Command;

// Checks which settings program each desktop has for a page, when that page can be opened, and
// when input monitoring counts as granted. The first test asks the table directly. The next two
// hand in their own launch and lookup functions, so no settings program is really started and the
// installed ones do not matter. The last works on the process's real environment, and so has to
// put DISPLAY back.
TEST(LinuxSystemPermissions, SettingsPagesOfEachDesktop)
{
    struct Case
    {
        const char* desktop;
        Pane pane;
        // Empty where no page is known for this desktop and pane.
        std::optional<Command> command;
    };
    // The desktop may be a list separated by colons, as in XDG_CURRENT_DESKTOP: ubuntu:GNOME gets
    // GNOME's pages.
    const Case cases[] = {
        {"GNOME", Pane::microphone, Command{"gnome-control-center", {"microphone"}}},
        {"ubuntu:GNOME", Pane::accessibility,
         Command{"gnome-control-center", {"universal-access"}}},
        {"GNOME", Pane::inputMonitoring, std::nullopt},
        {"KDE", Pane::microphone, Command{"systemsettings", {"kcm_pulseaudio"}}},
        {"KDE", Pane::accessibility, Command{"systemsettings", {"kcm_access"}}},
        {"XFCE", Pane::accessibility, Command{"xfce4-accessibility-settings", {}}},
        {"XFCE", Pane::microphone, std::nullopt},
        // The keyboard page, where the Fn warning sends the user.
        {"ubuntu:GNOME", Pane::keyboard, Command{"gnome-control-center", {"keyboard"}}},
        {"KDE", Pane::keyboard, Command{"systemsettings", {"kcm_keyboard"}}},
        {"XFCE", Pane::keyboard, Command{"xfce4-keyboard-settings", {}}},
        {"LXQt", Pane::keyboard, std::nullopt},
        {"X-Cinnamon", Pane::accessibility, std::nullopt},
        {"", Pane::accessibility, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + std::to_string(int(c.pane)));
        EXPECT_EQ(LinuxSystemPermissions::settingsCommand(c.desktop, c.pane), c.command);
    }
}

TEST(LinuxSystemPermissions, OpensAPageOnlyWhenItsProgramIsInstalled)
{
    std::vector<Command> started;
    // Records the command and reports success, so a false from openPane cannot come from a failed
    // launch.
    const auto launch = [&](const QString& program, const QStringList& arguments) {
        started.push_back({program, arguments});
        return true;
    };
    LinuxSystemPermissions installed("GNOME", launch,
                                     [](const QString& name) { return "/usr/bin/" + name; });
    EXPECT_TRUE(installed.openPane(Pane::accessibility));
    // The lookup finds any program, so this fails only because GNOME has no such page.
    EXPECT_FALSE(installed.openPane(Pane::inputMonitoring));
    // An empty path means the program was not found.
    LinuxSystemPermissions missing("GNOME", launch, [](const QString&) { return QString(); });
    EXPECT_FALSE(missing.openPane(Pane::microphone));
    // Of the three calls only the first got as far as launching.
    ASSERT_EQ(started.size(), 1u);
    // What is launched is the path the lookup returned, not the bare program name.
    EXPECT_EQ(started.front(), (Command{"/usr/bin/gnome-control-center", {"universal-access"}}));
    EXPECT_TRUE(installed.microphoneAuthorized());
}

TEST(LinuxSystemPermissions, TellsWhetherAPageCanBeOpenedWithoutOpeningIt)
{
    int started = 0;
    const auto launch = [&](const QString&, const QStringList&) { return ++started, true; };
    // A PATH with only some of the settings programs.
    const auto onPath = [](QStringList programs) {
        // Captures the list by value, because the returned function outlives the parameter.
        return [programs](const QString& name) {
            return programs.contains(name) ? "/usr/bin/" + name : QString();
        };
    };
    struct Case
    {
        const char* desktop;
        QStringList installed;
        bool keyboard;
    };
    // Another desktop's program is no substitute: XFCE with only GNOME's and KDE's programs has no
    // page, and an unnamed desktop has none even with all three installed.
    const Case cases[] = {
        {"XFCE", {"xfce4-keyboard-settings"}, true},
        {"XFCE", {}, false},
        {"XFCE", {"gnome-control-center", "systemsettings"}, false},
        {"ubuntu:GNOME", {"gnome-control-center"}, true},
        {"KDE", {"xfce4-keyboard-settings"}, false},
        {"", {"gnome-control-center", "systemsettings", "xfce4-keyboard-settings"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.installed.join(u',').toStdString());
        LinuxSystemPermissions permissions(c.desktop, launch, onPath(c.installed));
        EXPECT_EQ(permissions.canOpenPane(Pane::keyboard), c.keyboard);
        EXPECT_FALSE(permissions.canOpenPane(Pane::inputMonitoring));
    }
    EXPECT_EQ(started, 0);
}

TEST(LinuxSystemPermissions, InputMonitoringNeedsAnX11DisplayWithXInput2)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    LinuxSystemPermissions permissions;
    // Kept for the end, since DISPLAY is changed and removed below and later tests in this process
    // may need it.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    EXPECT_TRUE(permissions.inputMonitoringGranted());

    // DISPLAY still leads to the working X server here, so the session type alone turns the answer
    // to no.
    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(permissions.inputMonitoringGranted());
    qunsetenv("XDG_SESSION_TYPE");

    // First a display that cannot be opened, then none at all. The same object is asked each time,
    // so its answer has to follow the environment and not be remembered from the first call.
    qputenv("DISPLAY", ":9876");
    EXPECT_FALSE(permissions.inputMonitoringGranted());
    qunsetenv("DISPLAY");
    EXPECT_FALSE(permissions.inputMonitoringGranted());
    qputenv("DISPLAY", display);
}
