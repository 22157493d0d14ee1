#pragma once
// Permissions on a Linux desktop: no microphone authorisation exists, so it is granted; Input
// Monitoring is an X11 session whose XInput2 delivers raw key events (2.1 or later; a Wayland
// session gives no global key events); the settings pages are those of GNOME, KDE Plasma or Xfce.
#include "platform/SystemPermissions.h"

#include <QStringList>

#include <functional>
#include <optional>

class LinuxSystemPermissions : public SystemPermissions
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    using ProgramFinder = std::function<QString(const QString& name)>;

    // currentDesktop: as $XDG_CURRENT_DESKTOP, a colon-separated list ("ubuntu:GNOME").
    explicit LinuxSystemPermissions(
        QString currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP"), Launcher launch = {},
        ProgramFinder find = {});

    // Where the shortcuts come from the desktop's global-shortcut service (a Wayland session),
    // whether that service exists answers for Input Monitoring in place of the X display.
    void setInputMonitoring(std::function<bool()> granted)
    {
        m_inputMonitoring = std::move(granted);
    }

    bool microphoneAuthorized() override { return true; }
    bool inputMonitoringGranted() override;
    bool openPane(Pane pane) override;
    bool canOpenPane(Pane pane) override;

    // The settings command of the pane on the desktop; none where it has no such page.
    static std::optional<Command> settingsCommand(const QString& currentDesktop, Pane pane);

private:
    QString m_desktop;
    Launcher m_launch;
    ProgramFinder m_find;
    std::function<bool()> m_inputMonitoring;
};
