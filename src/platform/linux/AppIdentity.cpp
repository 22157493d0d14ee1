/*
 * Turns a window's facts into a bundle identifier and a name. identify first tries the desktop
 * file recorded in the process's environment, whose entry gives both at once. Otherwise it picks
 * the identifier from the window's own facts and only then looks up a name by it, so the name
 * stays unset when no entry has that id.
 */
#include "platform/linux/AppIdentity.h"

#include <QFile>

AppIdentity::AppIdentity(DesktopEntries entries, QString procRoot)
    : m_entries(std::move(entries))
    , m_procRoot(std::move(procRoot))
{}

QString AppIdentity::launchedDesktopFile(qint64 pid) const
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("%1/%2/environ").arg(m_procRoot).arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString desktopFile;
    // Stays 0 when the variable is missing or not a number; the path is then accepted without the
    // pid check.
    qint64 launchedPid = 0;
    for (const QByteArray& entry : file.read(1 << 20).split('\0')) {
        // The prefixes include the equals sign, so this test does not match the PID variable; 26
        // and 30 are the prefix lengths.
        if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            desktopFile = QString::fromLocal8Bit(entry.mid(26));
        else if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID="))
            launchedPid = entry.mid(30).toLongLong();
    }
    // Children inherit the variable from whatever launched them (a shell in a terminal that
    // was started from a menu); GIO names the launched process, so trust it only for that one.
    if (launchedPid != 0 && launchedPid != pid)
        return {};
    return desktopFile;
}

RunningApp AppIdentity::identify(const WindowFacts& facts)
{
    const auto withoutSuffix = [](QString id) {
        // "org.example.App.desktop" becomes "org.example.App".
        if (id.endsWith(u".desktop"))
            id.chop(8);
        return id;
    };
    RunningApp app;
    app.pid = facts.pid;

    if (const QString path = launchedDesktopFile(facts.pid); !path.isEmpty()) {
        if (auto entry = m_entries.byPath(path)) {
            app.bundleID = withoutSuffix(entry->id);
            app.name = entry->name;
            return app;
        }
    }
    if (!facts.gtkApplicationId.isEmpty()) {
        app.bundleID = facts.gtkApplicationId;
    } else if (auto entry = m_entries.byStartupWMClass(facts.wmClass)) {
        app.bundleID = withoutSuffix(entry->id);
    } else if (auto byInstance = m_entries.byStartupWMClass(facts.wmInstance)) {
        app.bundleID = withoutSuffix(byInstance->id);
    } else {
        app.bundleID = facts.wmClass;
    }
    if (!app.bundleID.isEmpty()) {
        if (auto entry = m_entries.byId(app.bundleID + QStringLiteral(".desktop")))
            app.name = entry->name;
    }
    return app;
}
