#include "app/shell/SingleInstance.h"

#include "core/common/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{}

SingleInstance::~SingleInstance()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(objectPath));
    bus.unregisterService(QLatin1String(serviceName));
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(logApp) << "세션 D-Bus가 없습니다; 단일 실행 확인 없이 시작합니다";
        return Role::alone;
    }
    // The object first, so a call that arrives right after the name is taken finds it.
    bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(
        QLatin1String(serviceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Role::primary;
    }
    bus.unregisterObject(QLatin1String(objectPath));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(serviceName), QLatin1String(objectPath),
        QStringLiteral("dev.ombrix.mac.Application"), QStringLiteral("HandArguments"));
    call << arguments;
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        m_failure = answer.errorName().isEmpty() ? QStringLiteral("no reply") : answer.errorName();
        qCWarning(logApp) << "실행 중인 앱에 인수를 넘기지 못했습니다:" << m_failure;
        return Role::unanswered;
    }
    return Role::forwarded;
}

void SingleInstance::HandArguments(const QStringList& arguments)
{
    if (onArguments)
        onArguments(arguments);
}
