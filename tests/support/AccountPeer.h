#pragma once
// The account service played on loopback for tests: a small HTTP/1.1 server that speaks
// the account API (browser start, code exchange, refresh, sign-out, the account document
// and account deletion) with a service's own bookkeeping of codes and tokens, records
// every request, and lets a test script answers, delays, stalls and status codes.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

class AccountPeer : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray path;  // as sent, without the query
        QByteArray query; // as sent, without "?"
        Headers headers;  // names as sent
        QByteArray body;

        // The first header of that name (compared without case), or none.
        std::optional<QByteArray> header(QByteArrayView name) const;
        QJsonObject json() const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        Headers headers; // Content-Length and Connection are added
        std::chrono::milliseconds delay{0};
        bool stall = false;  // never answered; the connection stays open
        bool hold = false;   // answered when the test calls release()
        bool closes = false; // the connection is closed once this reply is written

        static Reply json(int status, const QJsonObject& body);
        static Reply error(int status, const QString& code);
        static Reply raw(int status, QByteArray body);
        static Reply tokens(const QString& access, const QString& refresh, double expiresIn,
                            const QString& userId = QStringLiteral("user-1"),
                            const std::optional<QString>& email = std::nullopt);
        static Reply stalled();
        Reply after(std::chrono::milliseconds d) const
        {
            Reply r = *this;
            r.delay = d;
            return r;
        }
        Reply held() const
        {
            Reply r = *this;
            r.hold = true;
            return r;
        }
    };

    explicit AccountPeer(QObject* parent = nullptr);
    ~AccountPeer() override;

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    quint16 port() const;
    QUrl baseUrl() const;      // http://127.0.0.1:<port>
    QUrl dictationUrl() const; // ws://127.0.0.1:<port>/v1/dictate, whose API base is baseUrl()
    // From then on the dictation WebSocket (GET /v1/dictate) is handed, bytes as they are, to
    // a gateway peer on this port, as one service answering both on one host would.
    void passDictationTo(quint16 gatewayPort) { m_gatewayPort = gatewayPort; }

    // The next request with this method and path gets this reply instead of the service's
    // own answer; replies queue up in order, each used once.
    void script(const QByteArray& method, const QByteArray& path, const Reply& reply);

    // Sends every held reply, in the order their requests came.
    void release();

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray& method, const QByteArray& path) const;
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    // ---- The service's bookkeeping ----
    // A code the exchange accepts once; with a challenge, only with the matching verifier.
    void addCode(const QString& code, const std::optional<QString>& challenge = std::nullopt);
    // A refresh token the service honours (as if issued earlier), for that user.
    void addRefreshToken(const QString& refresh, const QString& userId = QStringLiteral("user-1"),
                         const std::optional<QString>& email = std::nullopt);
    void addAccessToken(const QString& access, const QString& userId = QStringLiteral("user-1"));
    void setAccessLifetime(double seconds) { m_accessLifetime = seconds; }
    void setStats(const QJsonObject& stats) { m_stats = stats; }
    bool isRefreshTokenActive(const QString& refresh) const { return m_refresh.contains(refresh); }
    bool isAccessTokenActive(const QString& access) const { return m_access.contains(access); }
    bool accountDeleted(const QString& userId) const { return m_deleted.contains(userId); }

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection;
    struct User
    {
        QString id;
        std::optional<QString> email;
    };

    void onConnection();
    void readFrom(Connection* c);
    Reply answer(const Request& request);
    void send(Connection* c, const Reply& reply);
    Reply issueTokens(const User& user);
    void passToGateway(Connection* c);
    std::optional<User> bearerUser(const Request& request) const;

    QTcpServer* m_server = nullptr;
    QList<Request> m_requests;
    QMap<std::pair<QByteArray, QByteArray>, std::deque<Reply>> m_script;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<std::pair<Connection*, Reply>> m_held;

    QHash<QString, std::optional<QString>> m_codes; // code -> challenge
    QHash<QString, User> m_refresh;
    QHash<QString, User> m_access;
    QSet<QString> m_deleted;
    double m_accessLifetime = 3600;
    QJsonObject m_stats;
    int m_serial = 0;
    quint16 m_gatewayPort = 0;
};
