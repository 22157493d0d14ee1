#pragma once
// The signal subscriptions a receiver holds on a connection of its own, undone while the
// receiver is whole, before the connection is dropped. A connection's last reference deletes
// it later on the D-Bus thread, and that deletion walks every receiver still subscribed: one
// in the middle of its own destruction there is read after it is gone.
#include <QDBusConnection>
#include <QList>
#include <QString>

class QObject;

class BusHooks
{
public:
    // Subscribes `receiver`'s `slot` to every sender's `interface`.`name` signal on `bus`.
    bool connect(QDBusConnection& bus, const QString& interface, const QString& name,
                 QObject* receiver, const char* slot);
    // Undoes every subscription on the connection named `connectionName`, then drops it.
    void disconnectFromBus(const QString& connectionName);

private:
    struct Hook
    {
        QString interface;
        QString name;
        QObject* receiver;
        const char* slot;
    };
    QList<Hook> m_hooks;
};
