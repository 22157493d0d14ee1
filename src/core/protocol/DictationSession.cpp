#include "core/protocol/DictationSession.h"

#include "core/account/HTTPTransport.h"
#include "core/common/Log.h"
#include "core/common/RedactedUrl.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <cmath>

QString DictationError::description() const
{
    switch (kind) {
    case Kind::connectFailed:
        return QStringLiteral("서버에 연결하지 못했습니다(") + detail + u')';
    case Kind::connectionLost:
        return QStringLiteral("서버 연결이 끊겼습니다(") + detail + u')';
    case Kind::closedWithoutResult:
        return QStringLiteral("결과 없이 연결이 끝났습니다");
    }
    return {};
}

namespace {

// How long a finished session waits for the gateway to answer its close frame before
// dropping the connection. Nothing waits on this; it only lets the close frame go out.
constexpr int kCloseGraceMs = 2000;

// What the socket gathers of one message at most before it gives up on the connection.
constexpr quint64 kMaxGatheredBytes = 8 * quint64(ServerMessage::maxFrameBytes);

struct Outgoing
{
    bool binary = false;
    QByteArray bytes; // UTF-8 for a text frame
};

} // namespace

// Everything below runs on the session thread. The worker outlives its handle while the
// connection is in progress, and deletes itself (and ends its thread) once the handle is
// gone and the exchange is over.
class DictationSession::Worker : public QObject
{
public:
    Worker(const QUrl& url, const StartMessage& start, QObject* callbackContext, int timeoutMs)
        : m_url(url)
        , m_start(start)
        , m_callbackContext(callbackContext)
        , m_timeoutMs(timeoutMs)
    {}

    void setOnMessage(MessageCallback callback) { m_onMessage = std::move(callback); }
    void setOnClose(CloseCallback callback) { m_onClose = std::move(callback); }

    void connectTo(const std::optional<QString>& token)
    {
        if (m_startReady || m_closed)
            return;
        m_startReady = true;
        StartMessage start = m_start;
        if (token)
            start.token = token;
        if (start.token && !DictationSession::mayCarryToken(m_url)) {
            qCWarning(logApp, "암호화되지 않은 연결이라 토큰을 보내지 않습니다: %s",
                      qUtf8Printable(redactedUrl(m_url)));
            start.token.reset();
        }
        m_pending.prepend(Outgoing{false, start.encoded()});
        if (!m_socket)
            openSocket();
        else if (m_isOpen)
            flush();
    }

    void openSocket()
    {
        if (m_socket || m_closed)
            return;
        // The URL alone: no extra headers, no subprotocol, no pings of our own.
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // A message over the frame cap is read and dropped; one far beyond it is not even
        // gathered: the socket ends the connection with 1009 (message too big).
        m_socket->setMaxAllowedIncomingMessageSize(kMaxGatheredBytes);
        m_socket->setMaxAllowedIncomingFrameSize(kMaxGatheredBytes);
        QObject::connect(m_socket, &QWebSocket::connected, this, [this] { opened(); });
        QObject::connect(m_socket, &QWebSocket::disconnected, this, [this] { disconnected(); });
        // Only the gateway's close frame makes the socket announce its closing while the
        // session still listens; a connection that just drops does not.
        QObject::connect(m_socket, &QWebSocket::aboutToClose, this,
                         [this] { m_closeFrameSeen = true; });
        QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         this, [this](QAbstractSocket::SocketError error) { failed(error); });
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, this,
                         [this](const QString& text) { handle(text); });
        // Binary frames from the gateway carry nothing for the client and are ignored.
        m_socket->open(m_url);

        QTimer::singleShot(m_timeoutMs, this, [this] {
            if (!m_isOpen && !m_closed)
                finish(DictationError::connectFailed(QStringLiteral("timeout")));
        });
    }

    void sendAudio(const QByteArray& chunk)
    {
        if (m_stopQueued || m_cancelled || m_closed || chunk.isEmpty())
            return;
        enqueue(Outgoing{true, chunk});
    }

    void stop()
    {
        if (m_stopQueued || m_cancelled || m_closed)
            return;
        m_stopQueued = true;
        enqueue(Outgoing{false, ClientMessage::stop().json().toUtf8()});
    }

    void cancel()
    {
        if (m_cancelled || m_closed)
            return;
        m_cancelled = true;
        if (m_isOpen && m_startReady) {
            // Sent outside send(): its failure must not turn a cancel into an error.
            const QString text = ClientMessage::cancel().json();
            m_socket->sendTextMessage(text);
        }
        finish(std::nullopt);
    }

    void ownerGone()
    {
        m_ownerGone = true;
        // Opened, but its start never came: nothing to read to the end.
        if (!m_startReady && !m_closed) {
            m_cancelled = true;
            finish(std::nullopt);
        }
        destroyIfDone();
    }

private:
    void enqueue(Outgoing message)
    {
        if (m_isOpen && m_startReady)
            send(message);
        else
            m_pending.append(std::move(message));
    }

    void send(const Outgoing& message)
    {
        const qint64 written = message.binary
                                   ? m_socket->sendBinaryMessage(message.bytes)
                                   : m_socket->sendTextMessage(QString::fromUtf8(message.bytes));
        if (written != message.bytes.size())
            finish(DictationError::connectionLost(sendErrorDetail()));
    }

    QString sendErrorDetail() const
    {
        const QString detail = m_socket->errorString();
        return detail.isEmpty() || detail == u"Unknown error" ? QStringLiteral("send failed")
                                                              : detail;
    }

    void opened()
    {
        if (m_closed)
            return;
        m_isOpen = true;
        if (m_startReady)
            flush();
    }

    // The start message and whatever queued behind it, in order.
    void flush()
    {
        const QList<Outgoing> pending = std::exchange(m_pending, {});
        for (const Outgoing& message : pending) {
            if (m_closed)
                break;
            send(message);
        }
    }

    void handle(const QString& text)
    {
        if (m_closed)
            return;
        auto decoded = ServerMessage::decode(text);
        auto* message = std::get_if<ServerMessage>(&decoded);
        if (!message) {
            // Dropped, and reading goes on. Only the reason is logged, never the frame: it
            // may hold dictated text.
            const auto& error = std::get<ServerMessage::DecodeError>(decoded);
            if (error.kind == ServerMessage::DecodeError::Kind::tooLarge)
                qCWarning(logApp) << "gateway frame dropped:" << error.description();
            else
                qCDebug(logApp) << "gateway frame dropped:" << error.description();
            return;
        }
        if (message->isTerminal())
            m_gotResult = true;
        deliver([callback = m_onMessage, message = std::move(*message), text] {
            if (callback)
                callback(message, text);
        });
    }

    void disconnected()
    {
        // Without a close frame from the gateway the connection ended abnormally (1006).
        const int code = m_socket->closeCode();
        const bool closeFrameSeen = m_closeFrameSeen;
        if (code == QWebSocketProtocol::CloseCodeTooMuchData)
            qCWarning(logApp) << "gateway connection ended: a message beyond" << kMaxGatheredBytes
                              << "bytes";
        endRule(QStringLiteral("closed %1").arg(closeFrameSeen ? code : 1006));
    }

    void failed(QAbstractSocket::SocketError error)
    {
        if (m_closed)
            return;
        // Bytes still waiting to go out when the connection broke: a send failed.
        if (m_isOpen && m_socket->bytesToWrite() > 0) {
            finish(DictationError::connectionLost(m_socket->errorString()));
            return;
        }
        // The gateway ending the connection is its closing, reported by disconnected().
        if (error == QAbstractSocket::RemoteHostClosedError &&
            m_socket->state() != QAbstractSocket::UnconnectedState)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            endRule(QStringLiteral("closed 1006"));
            return;
        }
        endRule(m_socket->errorString());
    }

    // The end of the connection: normal after a result or a cancel.
    void endRule(const QString& detail)
    {
        if (m_gotResult || m_cancelled)
            finish(std::nullopt);
        else if (m_isOpen)
            finish(DictationError::closedWithoutResult());
        else
            finish(DictationError::connectFailed(detail));
    }

    void finish(const std::optional<DictationError>& error)
    {
        if (m_closed)
            return;
        m_closed = true;
        m_pending.clear();
        if (m_socket) {
            m_socket->disconnect(this);
            if (m_isOpen && m_socket->state() == QAbstractSocket::ConnectedState) {
                QObject::connect(m_socket, &QWebSocket::disconnected, this,
                                 [this] { socketDone(); });
                m_socket->close(QWebSocketProtocol::CloseCodeNormal);
                QTimer::singleShot(kCloseGraceMs, this, [this] { socketDone(); });
            } else {
                m_socket->abort();
                socketDone();
            }
        }
        deliver([callback = m_onClose, error] {
            if (callback)
                callback(error);
        });
    }

    void socketDone()
    {
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        destroyIfDone();
    }

    void destroyIfDone()
    {
        // Without a socket the exchange is over: it was never connected, or it has
        // finished and its connection is gone.
        if (!m_ownerGone || m_socket || m_destroying)
            return;
        m_destroying = true;
        deleteLater();
        thread()->quit();
    }

    template <typename F> void deliver(F&& f)
    {
        if (m_callbackContext)
            QMetaObject::invokeMethod(m_callbackContext.data(), std::forward<F>(f),
                                      Qt::QueuedConnection);
    }

    const QUrl m_url;
    const StartMessage m_start;
    const QPointer<QObject> m_callbackContext;
    const int m_timeoutMs;
    MessageCallback m_onMessage;
    CloseCallback m_onClose;

    QWebSocket* m_socket = nullptr;
    bool m_isOpen = false;
    bool m_startReady = false; // connect() was called: the start message heads m_pending
    QList<Outgoing> m_pending;
    bool m_stopQueued = false;
    bool m_cancelled = false;
    bool m_gotResult = false;
    bool m_closed = false;
    bool m_closeFrameSeen = false;
    bool m_ownerGone = false;
    bool m_destroying = false;
};

DictationSession::DictationSession(const QUrl& url, const StartMessage& start,
                                   QObject* callbackContext, double connectTimeoutSeconds)
    : m_url(url)
    , m_start(start)
    , m_connectTimeout(connectTimeoutSeconds)
    , m_worker(new Worker(
          url, start, callbackContext,
          static_cast<int>(std::lround(std::clamp(connectTimeoutSeconds, 0.0, 86400.0) * 1000))))
{
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("dev.ombrix.session"));
    m_worker->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

DictationSession::~DictationSession()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->ownerGone(); }, Qt::QueuedConnection);
}

void DictationSession::setOnMessage(MessageCallback callback)
{
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, c = std::move(callback)]() mutable { w->setOnMessage(std::move(c)); },
        Qt::QueuedConnection);
}

void DictationSession::setOnClose(CloseCallback callback)
{
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, c = std::move(callback)]() mutable { w->setOnClose(std::move(c)); },
        Qt::QueuedConnection);
}

bool DictationSession::mayCarryToken(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"wss")
        return true;
    if (scheme != u"ws")
        return false;
    QUrl plain = url;
    plain.setScheme(QStringLiteral("http"));
    return mayCarryCredentials(plain);
}

void DictationSession::open()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->openSocket(); }, Qt::QueuedConnection);
}

void DictationSession::connect(const std::optional<QString>& token)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, token] { w->connectTo(token); }, Qt::QueuedConnection);
}

void DictationSession::sendAudio(const QByteArray& chunk)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, chunk] { w->sendAudio(chunk); }, Qt::QueuedConnection);
}

void DictationSession::stop()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->stop(); }, Qt::QueuedConnection);
}

void DictationSession::cancel()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->cancel(); }, Qt::QueuedConnection);
}
