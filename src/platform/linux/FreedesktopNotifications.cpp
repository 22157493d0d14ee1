/*
 * Shows, replaces and closes notifications over D-Bus, and matches the server's signals back to
 * the handles callers hold. show() records an entry and sends Notify; the reply gives that entry
 * its server id, which close() and both signal slots depend on. An entry leaves m_entries when the
 * server reports it closed, when the caller closes or replaces it, or when Notify fails, and
 * closed() is emitted as it leaves.
 */
#include "platform/linux/FreedesktopNotifications.h"

#include "core/common/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QString appName, QString desktopEntry,
                                                   QDBusConnection bus, QObject* parent)
    : DesktopNotifications(parent)
    , m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
    , m_bus(std::move(bus))
{
    // Qt resolves these SLOT() strings at run time: if a slot's signature changes here or in the
    // class alone, the connection fails without a compile error.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(serverActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(serverClosed(uint, uint)));
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

DesktopNotifications::Handle FreedesktopNotifications::show(const Notification& notification,
                                                            Handle replaces)
{
    // Counting up before use makes the first handle 1, which keeps 0 free to mean "no
    // notification".
    const Handle handle = ++m_last;
    m_entries.insert(handle, {});

    uint replacesId = 0;
    // A handle of 0, or one already gone, leaves replacesId at 0, and Notify then opens a new
    // notification.
    if (const auto old = m_entries.constFind(replaces); replaces != 0 && old != m_entries.cend()) {
        replacesId = old->serverId;
        // The server reports no closing of a notification it replaces in place; one it has
        // not numbered yet is closed once it is.
        if (replacesId != 0)
            drop(replaces);
        else
            m_entries[replaces].closeWhenKnown = true;
    }

    // The server takes the actions as one flat list, key and label in turn: two actions give four
    // strings.
    QStringList actions;
    for (const Action& action : notification.actions)
        actions << action.key << action.label;
    // The urgency hint has to travel as a D-Bus byte, hence uchar; an int would go out as another
    // type.
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(notification.critical ? 2 : 1))}};
    if (notification.transient)
        hints.insert(QStringLiteral("transient"), true);
    if (!m_desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);

    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Order and types must match Notify's signature. The desktop entry is sent a second time here
    // as the icon name.
    call << m_appName << replacesId << m_desktopEntry << notification.summary << notification.body
         << actions << hints << qint32(notification.timeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handle, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        // Looked up afresh, since show() calls made in the meantime may have rehashed the table.
        const auto entry = m_entries.find(handle);
        if (entry == m_entries.end())
            return;
        if (reply.isError()) {
            qCWarning(logApp).noquote()
                << QStringLiteral("알림을 보이지 못했습니다: %1").arg(reply.error().name());
            // Erased before the signal, so a slot that calls back in finds the handle gone.
            m_entries.erase(entry);
            Q_EMIT closed(handle);
            return;
        }
        // Has to be set before the close() below, which would otherwise only defer itself again.
        entry->serverId = reply.value();
        if (entry->closeWhenKnown)
            close(handle);
    });
    return handle;
}

void FreedesktopNotifications::close(Handle handle)
{
    const auto entry = m_entries.find(handle);
    if (entry == m_entries.end())
        return;
    if (entry->serverId == 0) {
        entry->closeWhenKnown = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << entry->serverId;
    m_bus.asyncCall(call);
    // The server's NotificationClosed follows; the handle is done with from now on.
    drop(handle);
}

DesktopNotifications::Handle FreedesktopNotifications::handleOf(uint serverId) const
{
    // Entries still waiting for their reply hold 0 too, so an id of 0 would match one of them.
    if (serverId == 0)
        return 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->serverId == serverId)
            return it.key();
    return 0;
}

void FreedesktopNotifications::drop(Handle handle)
{
    // remove() tells whether the entry was there, so closed() is emitted once for a handle: the
    // NotificationClosed that follows our own close() finds nothing left.
    if (m_entries.remove(handle))
        Q_EMIT closed(handle);
}

void FreedesktopNotifications::serverActionInvoked(uint id, const QString& key)
{
    // Other programs' notifications share the server's signals: only ours count.
    if (const Handle handle = handleOf(id))
        Q_EMIT actionInvoked(handle, key);
}

void FreedesktopNotifications::serverClosed(uint id, uint)
{
    if (const Handle handle = handleOf(id))
        drop(handle);
}
