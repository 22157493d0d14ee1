#include "app/menu/TrayHostWatch.h"

#include "core/common/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

TrayHostWatch::TrayHostWatch(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_registered = false;
        return;
    }
    // The watcher's name coming or going (the panel that owns it started or ended), and the
    // hosts it announces while it stays (Plasma keeps its watcher when the panel restarts).
    m_watcher = new QDBusServiceWatcher(watcherService, bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHostWatch::ask);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService, watcherPath, watcherInterface, QLatin1String(signal), this,
                    SLOT(ask()));
    bus.connect(watcherService, watcherPath, propertiesInterface,
                QStringLiteral("PropertiesChanged"), this, SLOT(ask()));
    ask();
}

TrayHostWatch::~TrayHostWatch() = default;

void TrayHostWatch::ask()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    const quint64 generation = ++m_generation;
    connect(
        call, &QDBusPendingCallWatcher::finished, this,
        [this, generation](QDBusPendingCallWatcher* finished) { answered(finished, generation); });
}

void TrayHostWatch::answered(QDBusPendingCallWatcher* call, quint64 generation)
{
    call->deleteLater();
    if (generation != m_generation)
        return;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // No watcher on the bus is the usual answer on GNOME: no host.
    const bool registered = !reply.isError() && reply.value().variant().toBool();
    if (registered == m_registered)
        return;
    m_registered = registered;
    qCInfo(logApp) << (registered ? "알림 영역 호스트가 생겼습니다"
                                  : "알림 영역 호스트가 없습니다; 설정 창에 메뉴를 둡니다");
    Q_EMIT changed();
}
