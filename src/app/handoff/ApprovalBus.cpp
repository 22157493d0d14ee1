/*
 * A signal from the bus enters through the subscription made in the constructor, is unpacked in
 * received() and goes to onSignal with its sender's unique name. The handler can pass that name to
 * executableOf(), or compare it with nameOwner(). Both ask the bus daemon and block until it
 * replies, and both give an empty string on failure.
 */
#include "app/handoff/ApprovalBus.h"

#include "app/handoff/Executable.h"
#include "core/handoff/HandoffApproval.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>

ApprovalBus::ApprovalBus(QDBusConnection bus, const QString& member, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_bus.connect(QString(), HandoffApproval::objectPath, HandoffApproval::interface, member, this,
                  SLOT(received(QDBusMessage)));
}

QString ApprovalBus::nameOwner(const QString& name) const
{
    if (!m_bus.isConnected())
        return {};
    // The connection is tested first because interface() may be null without one.
    const QDBusReply<QString> reply = m_bus.interface()->serviceOwner(name);
    return reply.isValid() ? reply.value() : QString();
}

QString ApprovalBus::executableOf(const QString& connection) const
{
    if (!m_bus.isConnected() || connection.isEmpty())
        return {};
    // GetConnectionUnixProcessID: the bus daemon's own record, not what the sender claims.
    const QDBusReply<uint> pid = m_bus.interface()->servicePid(connection);
    if (!pid.isValid() || pid.value() == 0)
        return {};
    return Executable::ofProcess(pid.value());
}

bool ApprovalBus::send(const QString& destination, const QString& member, const QVariantMap& info)
{
    QDBusMessage message = QDBusMessage::createTargetedSignal(
        destination, HandoffApproval::objectPath, HandoffApproval::interface, member);
    message << info;
    // True means the message was queued, not that the destination received it.
    return m_bus.send(message);
}

void ApprovalBus::received(const QDBusMessage& message)
{
    if (!onSignal)
        return;
    // A signal with no argument, with two, or with a single plain string still reaches onSignal,
    // with info left unset.
    Signal signal{message.service(), std::nullopt};
    const QList<QVariant> arguments = message.arguments();
    // A dictionary arrives still marshalled; only a{sv} is read.
    if (arguments.size() == 1 && arguments.first().canConvert<QDBusArgument>()) {
        const QDBusArgument argument = arguments.first().value<QDBusArgument>();
        if (argument.currentSignature() == u"a{sv}")
            signal.info = qdbus_cast<QVariantMap>(argument);
    }
    onSignal(signal);
}
