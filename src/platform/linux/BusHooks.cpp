/*
 * Records each subscription that succeeds, so that the same arguments can later undo it before the
 * named connection is dropped.
 */
#include "platform/linux/BusHooks.h"

#include <utility>

bool BusHooks::connect(QDBusConnection& bus, const QString& interface, const QString& name,
                       QObject* receiver, const char* slot)
{
    if (!bus.connect(QString(), QString(), interface, name, receiver, slot))
        return false;
    m_hooks.append({interface, name, receiver, slot});
    return true;
}

void BusHooks::disconnectFromBus(const QString& connectionName)
{
    {
        QDBusConnection bus(connectionName);
        for (const Hook& hook : std::exchange(m_hooks, {}))
            bus.disconnect(QString(), QString(), hook.interface, hook.name, hook.receiver,
                           hook.slot);
    }
    // The scope above has ended, so its handle no longer holds a reference to the connection here.
    QDBusConnection::disconnectFromBus(connectionName);
}
