/*
 * Tells whether global key events can be had and opens the desktop's own settings pages.
 * settingsCommand() maps a desktop and a pane to a command without touching the system;
 * canOpenPane() and openPane() both pass its result through the program finder, so a page is
 * offered on the same terms as it is opened. The finder and the launcher can be replaced through
 * the constructor.
 */
#include "platform/linux/LinuxSystemPermissions.h"

#include "platform/linux/XConnection.h"

#include <QProcess>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

LinuxSystemPermissions::LinuxSystemPermissions(QString currentDesktop, Launcher launch,
                                               ProgramFinder find)
    : m_desktop(std::move(currentDesktop))
    , m_launch(launch ? std::move(launch)
                      : Launcher([](const QString& program, const QStringList& arguments) {
                            return QProcess::startDetached(program, arguments);
                        }))
    , m_find(find ? std::move(find) : ProgramFinder([](const QString& name) {
        return QStandardPaths::findExecutable(name);
    }))
{}

bool LinuxSystemPermissions::inputMonitoringGranted()
{
    // A function that has been set decides alone; no X display is opened then.
    if (m_inputMonitoring)
        return m_inputMonitoring();
    // The same test the key monitor makes before it starts: an X display outside a Wayland
    // session, whose XInput2 delivers raw events to a root-window selection (2.1 and later).
    const XDisplayPtr display = XKeyboard::open();
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &event, &error))
        return false;
    // Goes in as the version we ask for and comes back as the one the server offers: 2.0 fails the
    // test below, 2.1 and 2.2 pass.
    int major = 2, minor = 2;
    return XIQueryVersion(display.get(), &major, &minor) == Success && (major > 2 || minor >= 1);
}

std::optional<LinuxSystemPermissions::Command>
LinuxSystemPermissions::settingsCommand(const QString& currentDesktop, Pane pane)
{
    // "ubuntu:GNOME" becomes "ubuntu" and "gnome": the first matches nothing, the second picks the
    // commands. The first desktop known here decides, even when its answer is that it has no such
    // page.
    const QStringList desktops = currentDesktop.toLower().split(u':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        if (desktop == u"gnome" || desktop == u"unity") {
            switch (pane) {
            case Pane::microphone:
                return Command{"gnome-control-center", {"microphone"}};
            case Pane::accessibility:
                return Command{"gnome-control-center", {"universal-access"}};
            case Pane::inputMonitoring:
                return std::nullopt;
            case Pane::keyboard:
                return Command{"gnome-control-center", {"keyboard"}};
            }
        }
        if (desktop == u"kde") {
            switch (pane) {
            case Pane::microphone:
                return Command{"systemsettings", {"kcm_pulseaudio"}};
            case Pane::accessibility:
                return Command{"systemsettings", {"kcm_access"}};
            case Pane::inputMonitoring:
                return std::nullopt;
            case Pane::keyboard:
                return Command{"systemsettings", {"kcm_keyboard"}};
            }
        }
        if (desktop == u"xfce") {
            if (pane == Pane::accessibility)
                return Command{"xfce4-accessibility-settings", {}};
            if (pane == Pane::keyboard)
                return Command{"xfce4-keyboard-settings", {}};
            // The microphone and Input Monitoring panes end here, without trying later entries of
            // the list.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool LinuxSystemPermissions::canOpenPane(Pane pane)
{
    const auto command = settingsCommand(m_desktop, pane);
    // The command is tested first, since program may be read only when there is one.
    return command && !m_find(command->program).isEmpty();
}

bool LinuxSystemPermissions::openPane(Pane pane)
{
    const auto command = settingsCommand(m_desktop, pane);
    if (!command)
        return false;
    const QString program = m_find(command->program);
    if (program.isEmpty())
        return false;
    // Starts the path the finder returned, not the bare name. With the default launcher, true
    // means the program started, not that its page is showing.
    return m_launch(program, command->arguments);
}
