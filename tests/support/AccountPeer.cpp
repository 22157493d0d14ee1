/*
 * Plays the account service for tests over plain HTTP on the loopback interface. Bytes of each
 * connection gather in a buffer, readFrom() cuts whole requests out of it, records them, and takes
 * the reply from a scripted queue or, if there is none, from answer(), which keeps codes, tokens
 * and deleted users in memory. send() writes the reply, at once, after a delay, or when release()
 * is called. A connection's busy flag holds back its later requests so that replies keep their
 * order. Dictation requests can instead be passed through to a gateway on another port. listen()
 * has to succeed before the URLs mean anything.
 */
#include "AccountPeer.h"

#include "TestEnv.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

// Outlives its socket: entries stay in m_connections after a disconnect, because timers, signal
// handlers and held replies keep plain pointers to them. The QPointer turns null when the socket
// is deleted, which is why users check it first.
struct AccountPeer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false; // a reply is pending; later requests on this connection wait
    // A connection handed to the gateway: its bytes go both ways unread.
    QPointer<QTcpSocket> upstream;
};

namespace {

// The text is for readers of the traffic; clients go by the number, so a status not listed gets a
// neutral word.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The S256 challenge of PKCE: the SHA-256 digest in URL-safe base64 without padding, so 32 bytes
// become 43 characters. Padding or the ordinary alphabet would make the comparison in
// /auth/exchange fail.
QString s256(const QString& verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// Names match in any letter case, as HTTP requires, and the first match wins. An absent header
// gives nullopt, a present but blank one an empty array.
std::optional<QByteArray> AccountPeer::Request::header(QByteArrayView name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

// A body that is not a JSON object gives an empty object, so its fields read as empty strings and
// the request fails on its values.
QJsonObject AccountPeer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

AccountPeer::Reply AccountPeer::Reply::json(int status, const QJsonObject& body)
{
    Reply r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

AccountPeer::Reply AccountPeer::Reply::error(int status, const QString& code)
{
    return json(status, QJsonObject{{QStringLiteral("error"), code}});
}

AccountPeer::Reply AccountPeer::Reply::raw(int status, QByteArray body)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Without an email the key is left out altogether, not sent as null.
AccountPeer::Reply AccountPeer::Reply::tokens(const QString& access, const QString& refresh,
                                              double expiresIn, const QString& userId,
                                              const std::optional<QString>& email)
{
    QJsonObject user{{QStringLiteral("id"), userId}};
    if (email)
        user.insert(QStringLiteral("email"), *email);
    return json(200, QJsonObject{{QStringLiteral("accessToken"), access},
                                 {QStringLiteral("accessExpiresIn"), expiresIn},
                                 {QStringLiteral("refreshToken"), refresh},
                                 {QStringLiteral("user"), user}});
}

// The request is recorded but gets no answer, and the connection stays busy, which lets a test
// reach the client's timeout.
AccountPeer::Reply AccountPeer::Reply::stalled()
{
    Reply r;
    r.stall = true;
    return r;
}

AccountPeer::AccountPeer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &AccountPeer::onConnection);
}

// abort() drops the connections at once without waiting for unsent data. Sockets that closed
// earlier are already null.
AccountPeer::~AccountPeer()
{
    for (auto& c : m_connections)
        if (c->socket)
            c->socket->abort();
}

bool AccountPeer::listen()
{
    // Port 0 lets the system choose a free port, so tests can run side by side. port() reports the
    // choice afterwards, and 0 before.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 AccountPeer::port() const
{
    return m_server->serverPort();
}

QUrl AccountPeer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl AccountPeer::dictationUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/dictate").arg(port()));
}

// Replies queue up per method and path, without the query, and each is used once. Two scripted
// replies serve the first two requests; the third goes to answer().
void AccountPeer::script(const QByteArray& method, const QByteArray& path, const Reply& reply)
{
    m_script[{method, path}].push_back(reply);
}

QList<AccountPeer::Request> AccountPeer::requests(const QByteArray& method,
                                                  const QByteArray& path) const
{
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

// Counts the recorded requests of every path together, including earlier ones, so pass the
// expected total. Connections handed to the gateway are not in it.
bool AccountPeer::waitForRequests(int count, int timeoutMs) const
{
    return testenv::waitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

// Without a challenge the exchange accepts the code whatever verifier comes with it.
void AccountPeer::addCode(const QString& code, const std::optional<QString>& challenge)
{
    m_codes.insert(code, challenge);
}

void AccountPeer::addRefreshToken(const QString& refresh, const QString& userId,
                                  const std::optional<QString>& email)
{
    m_refresh.insert(refresh, User{userId, email});
}

void AccountPeer::addAccessToken(const QString& access, const QString& userId)
{
    // No email is stored, so /me leaves it out for this token.
    m_access.insert(access, User{userId, std::nullopt});
}

void AccountPeer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        // The object sits behind a unique_ptr, so this address holds while m_connections grows.
        Connection* raw = c.get();
        m_connections.push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readFrom(raw); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Runs on new data and again once a delayed or held reply is out, since whole requests may already
// be waiting in the buffer and would bring no further signal.
void AccountPeer::readFrom(Connection* c)
{
    if (!c->socket)
        return;
    if (c->upstream) {
        c->upstream->write(c->socket->readAll());
        return;
    }
    c->buffer += c->socket->readAll();
    while (!c->busy) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        // The head is not complete yet; the bytes stay in the buffer until more arrive.
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
        // Checked before parsing, so the buffer still holds the untouched request for the gateway.
        // With no gateway port set, the request takes the ordinary road and ends in a 404 unless a
        // reply is scripted.
        if (m_gatewayPort && lines.value(0).startsWith("GET /v1/dictate")) {
            passToGateway(c);
            return;
        }
        Request request;
        // "GET /auth/web/start?provider=apple HTTP/1.1" splits into three parts: the path becomes
        // /auth/web/start and the query provider=apple. Missing parts come out empty.
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        const QByteArray target = start.value(1);
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        // Stays 0 without a Content-Length header, so such a request ends at the blank line.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line's \r\n\r\n. With a 60-byte head and a length of 20, the request
        // is whole at 84 bytes. Until then nothing is removed, and the head is parsed afresh next
        // time.
        if (c->buffer.size() < headEnd + 4 + length)
            return;
        request.body = c->buffer.mid(headEnd + 4, length);
        // Removes exactly one request; a following one already received stays for the next round.
        c->buffer.remove(0, headEnd + 4 + length);

        // Recorded before a reply is chosen, so a test can see requests that are stalled, held or
        // delayed.
        m_requests.append(request);
        Q_EMIT requestReceived();

        Reply reply;
        auto scripted = m_script.find({request.method, request.path});
        if (scripted != m_script.end() && !scripted->empty()) {
            reply = scripted->front();
            scripted->pop_front();
        } else {
            reply = answer(request);
        }
        if (reply.stall) {
            c->busy = true; // this connection never answers again
            return;
        }
        if (reply.hold) {
            c->busy = true;
            // Kept until release(). The connection is busy, so it has at most one held reply.
            m_held.emplace_back(c, reply);
            return;
        }
        if (reply.delay.count() > 0) {
            c->busy = true;
            // With this object as context the timer is dropped when the peer is destroyed, and the
            // connection pointer is not used after its owner.
            QTimer::singleShot(reply.delay, this, [this, c, reply] {
                send(c, reply);
                c->busy = false;
                readFrom(c);
            });
            return;
        }
        send(c, reply);
    }
}

// Turns the connection into a plain two-way pipe. The new socket is a child of the client's, so it
// goes when that one is deleted.
void AccountPeer::passToGateway(Connection* c)
{
    auto* upstream = new QTcpSocket(c->socket);
    c->upstream = upstream;
    c->busy = true;
    QPointer<QTcpSocket> client = c->socket;
    // What was read so far, head included, is moved out of the buffer and sent once the gateway
    // accepts, so it sees the request from its first byte.
    connect(upstream, &QTcpSocket::connected, upstream,
            [upstream, bytes = std::exchange(c->buffer, {})] { upstream->write(bytes); });
    connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, client] {
        if (client)
            client->write(upstream->readAll());
    });
    // A close on either side is passed to the other, here from the gateway to the client and below
    // the other way round.
    connect(upstream, &QTcpSocket::disconnected, upstream, [client] {
        if (client)
            client->disconnectFromHost();
    });
    connect(c->socket, &QTcpSocket::disconnected, upstream,
            [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(QHostAddress::LocalHost, m_gatewayPort);
}

void AccountPeer::release()
{
    // The list is emptied before any sending, because the reading below may hold new replies; they
    // go into the fresh list and wait for the next release().
    const auto held = std::exchange(m_held, {});
    for (const auto& [c, reply] : held) {
        send(c, reply);
        c->busy = false;
    }
    // A second pass, so every held reply is sent before a waiting request on any of these
    // connections is handled.
    for (const auto& [c, reply] : held)
        readFrom(c);
}

void AccountPeer::send(Connection* c, const Reply& reply)
{
    if (!c->socket)
        return;
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // Written even for an empty body: on a connection that stays open the client needs it to know
    // where the reply ends.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += reply.closes ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    out += reply.body;
    c->socket->write(out);
    if (reply.closes) {
        c->busy = true; // nothing more is read from it
        // Closes after the bytes just written have gone out, unlike abort(), which would discard
        // them.
        c->socket->disconnectFromHost();
    }
}

AccountPeer::Reply AccountPeer::issueTokens(const User& user)
{
    // The counter is shared with the login codes: a first login gets code-1, and exchanging it
    // gives access-2 and refresh-2. Each name is thus new, and a test can foresee it.
    ++m_serial;
    const QString access = QStringLiteral("access-%1").arg(m_serial);
    const QString refresh = QStringLiteral("refresh-%1").arg(m_serial);
    m_access.insert(access, user);
    m_refresh.insert(refresh, user);
    return Reply::tokens(access, refresh, m_accessLifetime, user.id, user.email);
}

std::optional<AccountPeer::User> AccountPeer::bearerUser(const Request& request) const
{
    const QByteArray auth = request.header("Authorization").value_or(QByteArray());
    if (!auth.startsWith("Bearer "))
        return std::nullopt;
    // 7 is the length of "Bearer " with its space. The token of a deleted user is still in the
    // map, so the user is checked as well.
    const auto it = m_access.find(QString::fromUtf8(auth.mid(7)));
    if (it == m_access.end() || m_deleted.contains(it->id))
        return std::nullopt;
    return *it;
}

// The built-in service for requests without a scripted reply. Routes match method and path
// exactly, and a missing body field reads as an empty string.
AccountPeer::Reply AccountPeer::answer(const Request& request)
{
    const QJsonObject body = request.json();
    const auto text = [&](const char* key) { return body.value(QLatin1String(key)).toString(); };
    const auto route = [&](const char* method, const char* path) {
        return request.method == method && request.path == path;
    };

    if (route("GET", "/auth/web/start")) {
        const QUrlQuery query(QString::fromUtf8(request.query));
        const QString provider = query.queryItemValue(QStringLiteral("provider"));
        if ((provider != u"apple" && provider != u"google") ||
            query.queryItemValue(QStringLiteral("redirect_uri")) != u"parlora://auth" ||
            query.queryItemValue(QStringLiteral("code_challenge")).isEmpty())
            return Reply::error(400, QStringLiteral("invalid_request"));
        const QString code = QStringLiteral("code-%1").arg(++m_serial);
        // The challenge is kept with the code, so the later exchange has to bring the verifier it
        // was made from.
        m_codes.insert(code, query.queryItemValue(QStringLiteral("code_challenge")));
        Reply r = Reply::raw(302, {});
        r.headers = {{"Location", "parlora://auth?code=" + code.toUtf8()}};
        return r;
    }
    if (route("POST", "/auth/exchange")) {
        const auto it = m_codes.find(text("code"));
        if (it == m_codes.end() || text("platform") != u"macos" ||
            (it.value() && s256(text("codeVerifier")) != *it.value()))
            return Reply::error(400, QStringLiteral("invalid_grant"));
        // A code works once. It is removed after the checks, so a refused attempt leaves it
        // usable.
        m_codes.erase(it);
        return issueTokens(User{QStringLiteral("user-1"), QStringLiteral("user@example.com")});
    }
    if (route("POST", "/auth/refresh")) {
        const auto it = m_refresh.find(text("refreshToken"));
        if (it == m_refresh.end() || m_deleted.contains(it->id))
            return Reply::error(401, QStringLiteral("invalid_token"));
        // Copied before the erase, which ends the iterator. The old refresh token is gone from
        // here on, and using it again gives a 401.
        const User user = *it;
        m_refresh.erase(it); // refresh tokens rotate
        return issueTokens(user);
    }
    if (route("POST", "/auth/logout")) {
        // Access tokens already issued stay valid, and an unknown refresh token gets the same 204.
        m_refresh.remove(text("refreshToken"));
        return Reply::raw(204, {});
    }
    if (route("GET", "/me")) {
        const auto user = bearerUser(request);
        if (!user)
            return Reply::error(401, QStringLiteral("unauthorized"));
        QJsonObject me{{QStringLiteral("id"), user->id}};
        if (user->email)
            me.insert(QStringLiteral("email"), *user->email);
        if (!m_stats.isEmpty())
            me.insert(QStringLiteral("stats"), m_stats);
        return Reply::json(200, me);
    }
    if (route("DELETE", "/me")) {
        const auto user = bearerUser(request);
        if (!user)
            return Reply::error(401, QStringLiteral("unauthorized"));
        // Marking the id is enough: bearerUser() and /auth/refresh both look here, so tokens
        // issued to the user earlier stop working without being searched for.
        m_deleted.insert(user->id);
        return Reply::raw(204, {});
    }
    return Reply::error(404, QStringLiteral("not_found"));
}
