/*
 * Uses ownership of a D-Bus name to decide which process runs the application, and carries
 * messages from later processes to it. claim() is the start-up side: it either takes the name or
 * calls HandArguments on the owner. send() is the command-line side and calls one of the request
 * slots. Those slots run in the owning process and pass the message to whichever callback is set;
 * with none set, the message is dropped though the caller still gets a reply.
 */
#include "app/shell/SingleInstance.h"

#include "core/common/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{}

SingleInstance::~SingleInstance()
{
    // Only the primary still holds the object and the name; in the other roles claim() has left
    // nothing to undo.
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
    // Without queueing, a taken name is reported at once instead of this process waiting in line
    // to inherit it later. Refusing replacement keeps a later start from taking the name over.
    const auto reply = bus.interface()->registerService(
        QLatin1String(serviceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Role::primary;
    }
    // The name belongs to another process, so the object exported in advance is withdrawn before
    // the arguments go out.
    bus.unregisterObject(QLatin1String(objectPath));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(serviceName), QLatin1String(objectPath),
        QStringLiteral("dev.ombrix.mac.Application"), QStringLiteral("HandArguments"));
    call << arguments;
    // Blocks the calling thread for up to 5 seconds; a timeout comes back as an error message, and
    // so ends as unanswered.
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

void SingleInstance::Toggle()
{
    if (onRequest)
        onRequest(Request::toggle);
}

void SingleInstance::CommandToggle()
{
    if (onRequest)
        onRequest(Request::commandToggle);
}

void SingleInstance::RevertLast()
{
    if (onRequest)
        onRequest(Request::revertLast);
}

SingleInstance::Reach SingleInstance::send(Request request, QString& failure)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Reach::notRunning;
    // Asking first lets the common case of no instance return without a method call. An invalid
    // reply from the bus counts as not running too.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(QLatin1String(serviceName));
    if (!owned.isValid() || !owned.value())
        return Reach::notRunning;
    const char* method = request == Request::toggle          ? "Toggle"
                         : request == Request::commandToggle ? "CommandToggle"
                                                             : "RevertLast";
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(serviceName), QLatin1String(objectPath),
        QStringLiteral("dev.ombrix.mac.Application"), QLatin1String(method));
    // Never start anything: only a running instance takes the request.
    call.setAutoStartService(false);
    const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Reach::done;
    // The owner went away between the look and the call.
    if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Reach::notRunning;
    // Written only on this path; for the other results the caller's string keeps its earlier
    // value.
    failure = answer.errorName().isEmpty() ? QStringLiteral("no reply") : answer.errorName();
    return Reach::failed;
}
