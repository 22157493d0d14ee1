/*
 * Turns the portal's asynchronous methods into blocking calls and builds a keyboard session from
 * them. request() sends one method and runs the event loop until onResponse() has stored the
 * answer; startOnce() chains three such requests, and start() repeats the chain, closing the
 * session between attempts. m_waiting and m_answer describe a single outstanding request, so
 * requests must not overlap. key() needs the m_session that a successful start() leaves behind.
 */
#include "PortalKeyboard.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
} // namespace

PortalKeyboard::PortalKeyboard(const QDBusConnection& bus)
    : m_bus(bus)
{}

PortalKeyboard::~PortalKeyboard()
{
    close();
}

std::optional<QVariantMap> PortalKeyboard::request(const QString& method, QList<QVariant> arguments,
                                                   QVariantMap options, int timeoutMs)
{
    // The counter is never reset, so each request of this object gets a token, and with it an
    // object path, of its own.
    const QString token = QStringLiteral("kb%1").arg(++m_requests);
    options.insert(QStringLiteral("handle_token"), token);
    // The path of the request object is worked out in advance from the connection's unique name:
    // ":1.42" becomes "1_42", and the first request is
    // /org/freedesktop/portal/desktop/request/1_42/kb1.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_waiting = path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    // Clearing the old answer and subscribing both come before the call, since the Response may be
    // sent as soon as the portal has the request, and one sent before the subscription would be
    // lost.
    m_answer.reset();
    m_bus.connect(service, m_waiting, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, remoteDesktop, method);
    arguments.append(options);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = method + QStringLiteral(": ") + reply.errorMessage();
        return std::nullopt;
    }
    // The wait gets a full timeoutMs of its own after the blocking call, so one request can last
    // about twice that.
    QDeadlineTimer deadline(timeoutMs);
    // The signal reaches onResponse() through the event loop, which is therefore run from here.
    while (!m_answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m_bus.disconnect(service, m_waiting, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    if (!m_answer) {
        m_error = method + QStringLiteral(": no answer");
        return std::nullopt;
    }
    // Any code but 0 counts as a refusal and is kept in the error text, for example "Start: answer
    // 2".
    if (m_answer->first != 0) {
        m_error = method + QStringLiteral(": answer %1").arg(m_answer->first);
        return std::nullopt;
    }
    return m_answer->second;
}

void PortalKeyboard::onResponse(const QDBusMessage& message)
{
    // A late Response to an earlier request must not be taken for the answer to the current one.
    if (message.path() != m_waiting)
        return;
    const QList<QVariant> args = message.arguments();
    QVariantMap results;
    // The nested map arrives still marshalled and has to be unpacked; without it the results stay
    // empty.
    if (args.size() > 1 && args.at(1).canConvert<QDBusArgument>())
        args.at(1).value<QDBusArgument>() >> results;
    m_answer = std::pair{args.value(0).toUInt(), results};
}

bool PortalKeyboard::start(int timeoutMs)
{
    // Just after the desktop came up its back end may not have the compositor's input yet and
    // answers Start with a failure: a new session is asked for until one starts.
    QDeadlineTimer deadline(timeoutMs);
    // The deadline is looked at only after a failed attempt, so at least one is made, and the last
    // may run past it.
    for (int attempt = 1;; ++attempt) {
        if (startOnce(timeoutMs))
            return true;
        close();
        if (deadline.hasExpired())
            return false;
        // The pause grows from 100 ms to 500 ms at the fifth attempt and stays there.
        QDeadlineTimer pause(100 * std::min(attempt, 5));
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void PortalKeyboard::close()
{
    if (m_session.isEmpty())
        return;
    // m_session is emptied before the call goes out, so a second close() does nothing whatever the
    // portal answered.
    m_bus.call(QDBusMessage::createMethodCall(service, std::exchange(m_session, {}),
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Close")),
               QDBus::Block, 2000);
}

bool PortalKeyboard::startOnce(int timeoutMs)
{
    // m_requests is read before request() raises it: the first session is testkeyboard0, and a
    // retry after three requests asks for testkeyboard3, so no name is used twice.
    const auto created = request(QStringLiteral("CreateSession"), {},
                                 {{QStringLiteral("session_handle_token"),
                                   QStringLiteral("testkeyboard%1").arg(m_requests)}},
                                 timeoutMs);
    if (!created)
        return false;
    // Stored before the next steps, so that close() can end the session if one of them fails.
    m_session = created->value(QStringLiteral("session_handle")).toString();
    const QVariant session = QVariant::fromValue(QDBusObjectPath(m_session));
    if (!request(QStringLiteral("SelectDevices"), {session}, {{QStringLiteral("types"), 1u}},
                 timeoutMs))
        return false;
    return request(QStringLiteral("Start"), {session, QString()}, {}, timeoutMs).has_value();
}

bool PortalKeyboard::key(quint32 keysym, bool pressed)
{
    // This method has no Response to wait for; the reply itself tells whether it worked. The casts
    // matter because D-Bus checks argument types: the keysym goes as a signed integer, the state
    // as an unsigned one.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, remoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap() << int(keysym)
         << uint(pressed ? 1 : 0);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = reply.errorMessage();
        return false;
    }
    return true;
}

bool PortalKeyboard::tap(const QList<quint32>& keysyms)
{
    return testenv::chord(keysyms, [this](quint32 k, bool pressed) { return key(k, pressed); });
}
