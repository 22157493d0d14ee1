/*
 * Sends account requests from a worker object on a private thread and hands each result back
 * through a future. send() queues a request to the worker, start() turns it into a QNetworkReply
 * guarded by redirect, size and idle limits, and the finished handler fulfils the promise. A limit
 * that is hit records its reason in a shared flag and aborts the reply; the finished handler reads
 * those flags first to pick the error. The URL checks at the top decide which redirects may be
 * followed.
 */
#include "core/account/HTTPTransport.h"

#include "core/common/RedactedUrl.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>
#include <QThread>
#include <QTimer>

bool mayCarryCredentials(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString description(const AccountError& error)
{
    return std::visit([](const auto& e) { return e.description(); }, error);
}

namespace {

using Promise = QPromise<AccountResult<HTTPResponse>>;

// Errors of the connection itself, as opposed to an HTTP status Qt also reports as an
// error: a reply with one of these failed even when a status line had arrived.
bool isBelowHTTP(QNetworkReply::NetworkError code)
{
    // The range takes in connection and proxy errors and stops before the codes Qt derives from an
    // HTTP status. A 404 therefore stays outside it and reaches the caller as a response.
    return (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied) ||
           code == QNetworkReply::ProtocolUnknownError || code == QNetworkReply::ProtocolFailure;
}

} // namespace

struct NetworkAccessTransport::Worker : QObject
{
    // A child of the worker, so that moveToThread() takes it along; its requests must be made on
    // the thread it lives on.
    QNetworkAccessManager m_network{this};

    ~Worker() override
    {
        // Replies still out are dropped without a word: cutting their connections first
        // releases their promises, which cancels the callers' futures.
        for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>()) {
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            delete reply;
        }
    }

    void start(const HTTPRequest& request, std::shared_ptr<Promise> promise)
    {
        QNetworkRequest nr(request.url);
        // With this policy Qt reports each redirect and waits for redirectAllowed() before
        // following it. The redirected handler below relies on that pause to stop a request before
        // it reaches another server.
        nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::UserVerifiedRedirectPolicy);
        for (const auto& [name, value] : request.headers)
            nr.setRawHeader(name, value);
        QNetworkReply* reply = nullptr;
        // A GET or DELETE that has a body falls through to sendCustomRequest(), which can carry
        // one. A POST without a body is sent with an empty one.
        if (request.method == "GET" && !request.body)
            reply = m_network.get(nr);
        else if (request.method == "DELETE" && !request.body)
            reply = m_network.deleteResource(nr);
        else if (request.method == "POST")
            reply = m_network.post(nr, request.body.value_or(QByteArray()));
        else if (request.body)
            reply = m_network.sendCustomRequest(nr, request.method, *request.body);
        else
            reply = m_network.sendCustomRequest(nr, request.method);

        // Idle time-out: restarted whenever bytes move, as a URL session counts it.
        auto* idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setTimerType(Qt::PreciseTimer);
        // The timer is a child of the reply and goes with it. With 15000 ms, a body that trickles
        // in for a minute still succeeds as long as no gap lasts 15 seconds.
        idle->setInterval(request.timeout);
        // The flags are shared because the handlers run after start() has returned.
        auto timedOut = std::make_shared<bool>(false);
        auto refusedRedirect = std::make_shared<std::optional<QUrl>>();
        auto tooLarge = std::make_shared<bool>(false);
        // Each hop of a redirect chain is compared with the URL first asked for, not with the hop
        // before it.
        const QUrl origin = request.url;
        QObject::connect(reply, &QNetworkReply::redirected, reply,
                         [reply, refusedRedirect, origin](const QUrl& target) {
                             if (sameOrigin(target, origin) && mayCarryCredentials(target)) {
                                 Q_EMIT reply->redirectAllowed();
                                 return;
                             }
                             *refusedRedirect = target;
                             // abort() leads to the finished signal, so the reason has to be
                             // recorded before it, here and in the two handlers below.
                             reply->abort();
                         });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, tooLarge](qint64 received, qint64 total) {
                             // An unknown length is reported as -1 and passes, leaving the
                             // received count to catch the excess. A declared length over the
                             // limit stops the reply at the first progress report. Exactly 1048576
                             // bytes is still accepted.
                             if (received <= maxBodyBytes && total <= maxBodyBytes)
                                 return;
                             *tooLarge = true;
                             reply->abort();
                         });
        QObject::connect(idle, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle,
                         qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, qOverload<>(&QTimer::start));
        // Started now rather than at the first byte, so a server that never answers also runs into
        // the time-out.
        idle->start();

        const QUrl url = request.url;
        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [reply, promise, timedOut, refusedRedirect, tooLarge, url] {
                // The reply is still emitting its signal here, so its deletion waits for the event
                // loop. It takes the timer and these handlers with it.
                reply->deleteLater();
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                const QNetworkReply::NetworkError code = reply->error();
                // Stays the answer when the reply ended with neither an error nor an HTTP status.
                AccountResult<HTTPResponse> result = AuthError::invalidResponse();
                // The order matters: an aborted reply carries a cancellation error that
                // isBelowHTTP() also matches, so the recorded reasons are tested before the code.
                // Testing the code first would report a refused redirect as a plain cancellation.
                if (*refusedRedirect)
                    result = AccountError(TransportError{
                        QNetworkReply::InsecureRedirectError,
                        (mayCarryCredentials(**refusedRedirect)
                             ? QStringLiteral("Redirect to %1 refused: it is another server")
                             : QStringLiteral(
                                   "Redirect to %1 refused: it is not an encrypted connection"))
                            .arg(redactedUrl(**refusedRedirect))});
                else if (*tooLarge || reply->bytesAvailable() > maxBodyBytes)
                    result = AuthError::invalidResponse();
                else if (*timedOut)
                    result = AccountError(TransportError{QNetworkReply::TimeoutError,
                                                         QStringLiteral("The request timed out.")});
                else if (isBelowHTTP(code) || (code != QNetworkReply::NoError && !status.isValid()))
                    result =
                        AccountError(TransportError{code, redactedText(reply->errorString(), url)});
                else if (status.isValid())
                    result =
                        HTTPResponse{status.toInt(), reply->rawHeaderPairs(), reply->readAll()};
                // The result goes in before finish(), since a finished promise takes no more
                // results.
                promise->addResult(std::move(result));
                promise->finish();
            });
    }
};

NetworkAccessTransport::NetworkAccessTransport()
    : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("HTTPTransport"));
    auto* worker = new Worker;
    // Moved before the thread starts and while it has no parent, as Qt refuses to move an object
    // that has one.
    worker->moveToThread(m_thread.get());
    m_worker = worker;
    m_thread->start();
}

// Called from another thread, this blocks until the worker is deleted, which needs the event loop
// still running; quit() and wait() therefore come last.
NetworkAccessTransport::~NetworkAccessTransport()
{
    // The worker and its replies go on their own thread; a reply destroyed before it
    // finished drops its promise, which cancels that future.
    auto destroy = [worker = m_worker] { delete worker; };
    if (QThread::currentThread() == m_thread.get())
        destroy();
    else
        QMetaObject::invokeMethod(m_worker, destroy, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QFuture<AccountResult<HTTPResponse>> NetworkAccessTransport::send(const HTTPRequest& request)
{
    // A QPromise cannot be copied, so the queued call and the finished handler share one. When the
    // last holder goes without finishing it, the future is cancelled.
    auto promise = std::make_shared<Promise>();
    promise->start();
    QFuture<AccountResult<HTTPResponse>> future = promise->future();
    auto* worker = static_cast<Worker*>(m_worker);
    // The request is copied into the call, so the caller's may go out of scope at once. A call
    // still queued when the worker is deleted is dropped together with its promise.
    QMetaObject::invokeMethod(
        worker, [worker, request, promise] { worker->start(request, promise); },
        Qt::QueuedConnection);
    return future;
}
