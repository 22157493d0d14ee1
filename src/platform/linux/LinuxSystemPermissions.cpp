#include "platform/linux/LinuxSystemPermissions.h"

#include <QProcess>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

LinuxSystemPermissions::LinuxSystemPermissions(QString currentDesktop, Launcher launch,
                                               ProgramFinder find)
    : desktop_(std::move(currentDesktop))
    , launch_(launch ? std::move(launch)
                     : Launcher([](const QString& program, const QStringList& arguments) {
                           return QProcess::startDetached(program, arguments);
                       }))
    , find_(find ? std::move(find) : ProgramFinder([](const QString& name) {
        return QStandardPaths::findExecutable(name);
    }))
{}

bool LinuxSystemPermissions::inputMonitoringGranted()
{
    // Under Wayland an X display is Xwayland, which shows X clients only their own events.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland")
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int opcode = 0, event = 0, error = 0;
    bool granted = false;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
        int major = 2, minor = 0;
        granted = XIQueryVersion(display, &major, &minor) == Success && major >= 2;
    }
    XCloseDisplay(display);
    return granted;
}

std::optional<LinuxSystemPermissions::Command>
LinuxSystemPermissions::settingsCommand(const QString& currentDesktop, Pane pane)
{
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
            }
        }
        if (desktop == u"xfce") {
            if (pane == Pane::accessibility)
                return Command{"xfce4-accessibility-settings", {}};
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool LinuxSystemPermissions::openPane(Pane pane)
{
    const auto command = settingsCommand(desktop_, pane);
    if (!command)
        return false;
    const QString program = find_(command->program);
    if (program.isEmpty())
        return false;
    return launch_(program, command->arguments);
}
