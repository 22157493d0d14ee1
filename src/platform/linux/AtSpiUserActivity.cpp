/*
 * Calls a handler whenever the accessibility bus reports that a caret moved or an object gained
 * the focus. start finds the bus address in the environment or asks the session bus for it, opens
 * a private connection, subscribes the two slots and then registers the events. From then on
 * messages arrive at the slots, which call m_handler. ownCaretMovesFor sets an uptime, m_ownUntil,
 * before which caret moves are ignored; focus changes are reported regardless of it.
 */
#include "platform/linux/AtSpiUserActivity.h"

#include "core/common/Log.h"
#include "platform/SystemClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>

namespace {
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
} // namespace

AtSpiUserActivity::AtSpiUserActivity(QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("ombrix-activity-") +
                       QUuid::createUuid().toString(QUuid::Id128))
{}

AtSpiUserActivity::~AtSpiUserActivity()
{
    // A failed start has dropped its connection already, so there is something to undo only when
    // listening.
    if (m_listening)
        m_hooks.disconnectFromBus(m_connectionName);
}

void AtSpiUserActivity::start(std::function<void()> handler)
{
    // Stored before the early return, so a second start swaps the handler without subscribing
    // twice.
    m_handler = std::move(handler);
    if (m_listening)
        return;
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCInfo(logApp) << "no accessibility bus: typing elsewhere goes unnoticed";
            return;
        }
        address = reply.arguments().first().toString();
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        // Frees the name, so that a later start opens a new connection instead of getting this
        // dead one back.
        QDBusConnection::disconnectFromBus(m_connectionName);
        qCInfo(logApp) << "no accessibility bus: typing elsewhere goes unnoticed";
        return;
    }
    m_listening = true;
    m_hooks.connect(bus, objectEvents, QStringLiteral("TextCaretMoved"), this,
                    SLOT(onCaretMoved(QDBusMessage)));
    m_hooks.connect(bus, objectEvents, QStringLiteral("StateChanged"), this,
                    SLOT(onStateChanged(QDBusMessage)));
    // Applications send only the events some listener registered for.
    for (const QString& event : {QStringLiteral("object:text-caret-moved"),
                                 QStringLiteral("object:state-changed:focused")}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                           registry, QStringLiteral("RegisterEvent"));
        m << event << QStringList() << QString();
        bus.send(m);
    }
}

void AtSpiUserActivity::ownCaretMovesFor(int ms)
{
    // The later end wins: at uptime 100.0, 500 ms gives 100.5, and a call for 200 ms at 100.1
    // leaves it there.
    m_ownUntil = std::max(m_ownUntil, systemUptime() + ms / 1000.0);
}

void AtSpiUserActivity::onCaretMoved(const QDBusMessage&)
{
    if (systemUptime() < m_ownUntil)
        return;
    if (m_handler)
        m_handler();
}

void AtSpiUserActivity::onStateChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    // The subscription brings changes of other states too; only a focus gained, "focused" with 1,
    // counts, not the loss on the object left behind.
    if (args.size() < 2 || args.at(0).toString() != u"focused" || args.at(1).toInt() != 1)
        return;
    if (m_handler)
        m_handler();
}
