#pragma once
// Names the application behind a window from what the window tells, the same way in every
// session: the bundle identifier is the desktop-entry id, from GIO_LAUNCHED_DESKTOP_FILE in
// the process's environment, else the GTK application id, else the entry whose
// StartupWMClass matches the window's class (then its instance), else the class itself.
#include "platform/FrontApp.h"
#include "platform/linux/DesktopEntries.h"

class WindowAppIdentity
{
public:
    // What a window tells about the application that owns it: on X11 its _NET_WM_PID,
    // WM_CLASS and _GTK_APPLICATION_ID; on Wayland its process and its app id as class.
    struct Facts
    {
        qint64 pid = 0;
        QString wmInstance, wmClass;
        QString gtkApplicationId;
    };

    explicit WindowAppIdentity(DesktopEntries entries = DesktopEntries(),
                               QString procRoot = QStringLiteral("/proc"));

    RunningApp identify(const Facts& facts);

private:
    QString launchedDesktopFile(qint64 pid) const;

    DesktopEntries m_entries;
    QString m_procRoot;
};
