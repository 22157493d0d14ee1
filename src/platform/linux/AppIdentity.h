#pragma once
// Names a running application from what its window tells (process id, WM_CLASS or the app
// name it reports, GTK's application id), the same way for every desktop road: the bundle
// identifier is the desktop-entry id from GIO_LAUNCHED_DESKTOP_FILE in the process's
// environment, else the GTK application id, else the entry whose StartupWMClass matches the
// class (or the instance), else the class itself.
#include "platform/FrontApp.h"
#include "platform/linux/DesktopEntries.h"

class AppIdentity
{
public:
    struct WindowFacts
    {
        qint64 pid = 0;
        QString wmInstance, wmClass; // the two parts of WM_CLASS, or the app name twice
        QString gtkApplicationId;
    };

    explicit AppIdentity(DesktopEntries entries = DesktopEntries(),
                         QString procRoot = QStringLiteral("/proc"));

    RunningApp identify(const WindowFacts& facts);

private:
    QString launchedDesktopFile(qint64 pid) const;

    DesktopEntries m_entries;
    QString m_procRoot;
};
