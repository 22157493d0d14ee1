#pragma once
// Notifications through the desktop's notification server (org.freedesktop.Notifications on
// the session bus). Every call is asynchronous: the server's id arrives later, so handles are
// this process's own and a close asked for before the id came is sent once it does.
#include "platform/DesktopNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

class FreedesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    // appName: the name the server shows; desktopEntry: the application's desktop entry
    // without ".desktop", whose icon name is the same.
    FreedesktopNotifications(QString appName, QString desktopEntry,
                             QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    Handle show(const Notification& notification, Handle replaces = 0) override;
    void close(Handle handle) override;
    // The server's id of a notification still up; 0 until the server answered, and after.
    uint serverId(Handle handle) const { return m_entries.value(handle).serverId; }

private Q_SLOTS:
    void serverActionInvoked(uint id, const QString& key);
    void serverClosed(uint id, uint reason);

private:
    struct Entry
    {
        uint serverId = 0;           // 0 until Notify answered
        bool closeWhenKnown = false; // close() came before the id
    };
    Handle handleOf(uint serverId) const;
    void drop(Handle handle);

    QString m_appName;
    QString m_desktopEntry;
    QDBusConnection m_bus;
    Handle m_last = 0;
    QHash<Handle, Entry> m_entries; // the notifications that may still be up
};
