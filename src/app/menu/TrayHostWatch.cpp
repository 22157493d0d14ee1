#include "app/menu/TrayHostWatch.h"

#include "core/common/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int firstAnswerMs = 2000;

QDBusMessage question()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

// No watcher on the bus is the usual answer on GNOME: no host.
bool registeredIn(const QDBusMessage& answer)
{
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    return qvariant_cast<QDBusVariant>(answer.arguments().first()).variant().toBool();
}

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
    // The first answer at once, as the tray icon asks it when it is made: whether the icon
    // goes to a host is decided then.
    m_registered = registeredIn(bus.call(question(), QDBus::Block, firstAnswerMs));
    if (!m_registered)
        qCInfo(logApp) << "알림 영역 호스트가 없습니다";
}

TrayHostWatch::~TrayHostWatch() = default;

void TrayHostWatch::ask()
{
    auto* call =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(question()), this);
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
    const bool registered = registeredIn(call->reply());
    if (registered == m_registered)
        return;
    m_registered = registered;
    qCInfo(logApp) << (registered ? "알림 영역 호스트가 생겼습니다"
                                  : "알림 영역 호스트가 없어졌습니다");
    Q_EMIT changed();
}
