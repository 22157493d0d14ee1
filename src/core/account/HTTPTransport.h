#pragma once
// Sending one HTTP request of the account API: the interface the token manager talks
// through, and its implementation over QNetworkAccessManager.
#include "core/account/Auth.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkReply>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

class QObject;
class QThread;

// Whether a URL may carry a token or code: any HTTPS URL, plain HTTP only to this machine
// (a local gateway). Anything else would put credentials on the network in clear.
bool mayCarryCredentials(const QUrl& url);

// Whether two URLs have one origin: scheme, host and port (a default port counts as given).
bool sameOrigin(const QUrl& a, const QUrl& b);

using HTTPHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HTTPRequest
{
    QUrl url;
    QByteArray method;
    HTTPHeaders headers;
    std::optional<QByteArray> body;
    // Idle time-out: the request fails when nothing moves for this long.
    std::chrono::milliseconds timeout{15000};
};

struct HTTPResponse
{
    int status = 0;
    HTTPHeaders headers;
    QByteArray body;
};

// A failure below HTTP (no connection, time-out, name resolution, TLS, cancellation),
// passed to the caller unchanged. The message never carries a URL's user information.
struct TransportError
{
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;

    QString description() const { return message; }
    bool operator==(const TransportError&) const = default;
};

// What an account request fails with: the service's answer or the HTTP layer's own error.
using AccountError = std::variant<AuthError, TransportError>;
QString description(const AccountError& error);

template <typename T> using AccountResult = std::variant<T, AccountError>;

class HTTPTransport
{
public:
    // Far beyond any answer of the account API; a longer body is not read into memory.
    static constexpr qint64 maxBodyBytes = 1024 * 1024;

    virtual ~HTTPTransport() = default;
    // Any status is a response; a reply that is not HTTP, or whose body is longer than
    // maxBodyBytes, fails with invalidResponse.
    // The future is fulfilled on a thread of the transport's choosing.
    virtual QFuture<AccountResult<HTTPResponse>> send(const HTTPRequest& request) = 0;
};

// The application's transport: one QNetworkAccessManager on a thread of its own, so
// requests never wait for the caller's event loop. Redirects are followed only within the
// request's origin and where mayCarryCredentials() allows, since a 307 or 308 sends the body
// and its token again. A body beyond maxBodyBytes is cut off as it arrives. Destroying it
// aborts what is in flight (those futures are cancelled).
class NetworkAccessTransport final : public HTTPTransport
{
public:
    NetworkAccessTransport();
    ~NetworkAccessTransport() override;

    QFuture<AccountResult<HTTPResponse>> send(const HTTPRequest& request) override;

private:
    struct Worker;
    std::unique_ptr<QThread> m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
};
