#pragma once
// A desktop notification server on the test's session bus: a small GDBus program (python3-gi)
// that owns org.freedesktop.Notifications and speaks its protocol (Notify with replaces_id,
// CloseNotification, GetCapabilities, GetServerInformation; the ActionInvoked and
// NotificationClosed signals). It records what it is asked to show and close, and a test
// presses a notification's button or dismisses it as a user in the desktop's shell would.
#include "PythonPeer.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

class NotificationServerPeer
{
public:
    struct Notify
    {
        uint id = 0; // the server's answer
        uint replaces = 0;
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label, ...
        int urgency = -1;    // the hint; -1 when not given
        QString desktopEntry;
        bool transient = false;
        int timeoutMs = 0;
    };

    NotificationServerPeer();
    ~NotificationServerPeer();

    // Why the server cannot run here (no python3-gi), or nothing.
    static std::optional<QString> missing();
    // Starts the server and waits until it owns the name.
    bool start();

    // Every Notify so far, in order.
    const QList<Notify>& notified() const { return m_notified; }
    // The ids CloseNotification was called with, in order.
    const QList<uint>& closeCalls() const { return m_closeCalls; }
    // The notifications on screen now (shown, neither closed nor replaced by another id).
    QList<Notify> onScreen() const;

    // The user presses the button of that key (ActionInvoked, then, as servers do for a
    // notification that is not resident, NotificationClosed with reason 2); false when the
    // server did not confirm.
    bool invoke(uint id, const QString& key);
    // The user dismisses the notification (NotificationClosed with reason 2).
    bool dismiss(uint id);

private:
    bool command(const QByteArray& line);
    void read(const QJsonObject& line);

    QList<Notify> m_notified;
    QList<uint> m_closeCalls;
    QList<uint> m_gone; // closed by either side
    int m_done = 0;     // commands the server has confirmed
    bool m_ready = false;
    PythonPeer m_peer; // last: its lines reach the members above
};
