// The QNetworkAccessManager transport against the loopback account peer: what goes on the
// wire, statuses as responses, failures below HTTP, the idle time-out and redaction.
#include "core/account/HTTPTransport.h"
#include "core/common/RedactedUrl.h"

#include "AccountPeer.h"
#include "FutureWait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

HTTPRequest requestTo(const QUrl& url, const QByteArray& method = "GET")
{
    HTTPRequest r;
    r.url = url;
    r.method = method;
    return r;
}

const HTTPResponse* response(const std::optional<AccountResult<HTTPResponse>>& r)
{
    return r ? std::get_if<HTTPResponse>(&*r) : nullptr;
}

const TransportError* transportError(const std::optional<AccountResult<HTTPResponse>>& r)
{
    if (!r)
        return nullptr;
    const auto* error = std::get_if<AccountError>(&*r);
    return error ? std::get_if<TransportError>(error) : nullptr;
}

// A loopback port nobody listens on, held for as long as this lives: a port that was only
// probed and let go may be taken by another test's server before the request reaches it.
// A socket bound but not listening refuses every connection.
class ClosedPort
{
public:
    ClosedPort()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd;
    quint16 m_port = 0;
};

} // namespace

class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(peer.listen()); }
    AccountPeer peer;
    NetworkAccessTransport transport;
};

TEST_F(TransportTest, SendsMethodHeadersAndBodyAsGiven)
{
    HTTPRequest r =
        requestTo(AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("auth/logout")), "POST");
    r.headers = {{"Content-Type", "application/json"}, {"X-Probe", "1"}};
    r.body = QByteArray(R"({"refreshToken":"r"})");
    const auto result = testenv::resultOf(transport.send(r));
    ASSERT_TRUE(response(result));
    EXPECT_EQ(response(result)->status, 204);

    ASSERT_EQ(peer.requests().size(), 1);
    const AccountPeer::Request seen = peer.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/auth/logout");
    EXPECT_EQ(seen.body, R"({"refreshToken":"r"})");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.header("x-probe"), "1");
    EXPECT_EQ(seen.header("authorization"), std::nullopt);
}

TEST_F(TransportTest, EveryStatusIsAResponse)
{
    for (int status : {200, 400, 401, 404, 500, 502}) {
        peer.script("GET", "/probe",
                    AccountPeer::Reply::raw(status, "body " + QByteArray::number(status)));
        const auto result = testenv::resultOf(transport.send(
            requestTo(AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("probe")))));
        ASSERT_TRUE(response(result)) << status;
        EXPECT_EQ(response(result)->status, status);
        EXPECT_EQ(response(result)->body, "body " + QByteArray::number(status));
    }
}

TEST_F(TransportTest, FailuresBelowHTTPPassOnWithoutUserInformation)
{
    const ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    QUrl url(QStringLiteral("http://someone:s3cr3t@127.0.0.1:%1/me").arg(closed.port()));
    const auto result = testenv::resultOf(transport.send(requestTo(url)));
    ASSERT_TRUE(transportError(result));
    EXPECT_EQ(transportError(result)->code, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(transportError(result)->message.isEmpty());
    EXPECT_FALSE(transportError(result)->message.contains(u"s3cr3t"));
    EXPECT_FALSE(transportError(result)->message.contains(u"someone"));
}

TEST_F(TransportTest, ANonHTTPReplyIsAnInvalidResponse)
{
    const auto result =
        testenv::resultOf(transport.send(requestTo(QUrl(QStringLiteral("data:,hello")))));
    ASSERT_TRUE(result);
    const auto* error = std::get_if<AccountError>(&*result);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, AccountError(AuthError::invalidResponse()));
}

TEST_F(TransportTest, AStalledPeerTimesOut)
{
    peer.script("GET", "/me", AccountPeer::Reply::stalled());
    HTTPRequest r = requestTo(AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("me")));
    r.timeout = 300ms;
    QElapsedTimer clock;
    clock.start();
    const auto result = testenv::resultOf(transport.send(r), 10000);
    ASSERT_TRUE(transportError(result));
    EXPECT_EQ(transportError(result)->code, QNetworkReply::TimeoutError);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(peer.requests().size(), 1);
}

TEST_F(TransportTest, ASlowAnswerWithinTheTimeOutArrives)
{
    peer.script("GET", "/me", AccountPeer::Reply::raw(200, "late").after(200ms));
    HTTPRequest r = requestTo(AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("me")));
    r.timeout = 20s; // far beyond the delay, however loaded the machine
    const auto result = testenv::resultOf(transport.send(r), 30000);
    ASSERT_TRUE(response(result));
    EXPECT_EQ(response(result)->body, "late");
}

TEST_F(TransportTest, RedirectsOnlyWithinTheOrigin)
{
    AccountPeer other; // on this machine too, but another origin: another port
    ASSERT_TRUE(other.listen());
    const struct
    {
        QUrl target;
        bool followed;
    } cases[] = {
        {AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("v2/auth/refresh")), true},
        {AuthAPI::appendingPath(other.baseUrl(), QStringLiteral("v2/auth/refresh")), false},
        {QUrl(QStringLiteral("http://gw.example.invalid/auth/refresh")), false},
        {QUrl(QStringLiteral("http://10.0.0.7:8080/auth/refresh")), false},
    };
    for (const auto& c : cases) {
        AccountPeer::Reply redirect = AccountPeer::Reply::raw(307, {});
        redirect.headers = {{"Location", c.target.toEncoded()}};
        // Qt 6.4 now and then fails a followed redirect on a connection the server keeps
        // open ("Unknown error", about one in a hundred under load); a fresh connection for
        // the redirected request keeps this test about the origin check alone.
        redirect.closes = true;
        peer.script("POST", "/auth/refresh", redirect);
        peer.script("POST", "/v2/auth/refresh", AccountPeer::Reply::raw(200, "moved here"));
        other.script("POST", "/v2/auth/refresh", AccountPeer::Reply::raw(200, "moved here"));
        HTTPRequest r = requestTo(
            AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("auth/refresh")), "POST");
        r.body = QByteArray(R"({"refreshToken":"secret-refresh"})");
        r.headers = {{"Content-Type", "application/json"}};
        r.timeout = std::chrono::seconds(5);
        const auto result = testenv::resultOf(transport.send(r), 10000);
        if (c.followed) {
            ASSERT_TRUE(response(result))
                << c.target.toString().toStdString() << ": "
                << (transportError(result) ? transportError(result)->code : -1) << " "
                << (transportError(result) ? transportError(result)->message.toStdString() : "");
            EXPECT_EQ(response(result)->body, "moved here");
            EXPECT_EQ(peer.requests().back().body, R"({"refreshToken":"secret-refresh"})");
        } else {
            ASSERT_TRUE(transportError(result)) << c.target.toString().toStdString();
            EXPECT_EQ(transportError(result)->code, QNetworkReply::InsecureRedirectError);
        }
    }
    EXPECT_TRUE(other.requests().isEmpty()); // the refresh token never reached it
}

TEST_F(TransportTest, ABodyBeyondTheCapIsAnInvalidResponse)
{
    const struct
    {
        qint64 bytes;
        bool read;
    } cases[] = {{HTTPTransport::maxBodyBytes, true},
                 {HTTPTransport::maxBodyBytes + 1, false},
                 {16 * HTTPTransport::maxBodyBytes, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        peer.script("GET", "/me", AccountPeer::Reply::raw(200, QByteArray(c.bytes, ' ')));
        const auto result = testenv::resultOf(
            transport.send(requestTo(AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("me")))),
            10000);
        ASSERT_TRUE(result);
        if (c.read) {
            ASSERT_TRUE(response(result));
            EXPECT_EQ(response(result)->body.size(), c.bytes);
        } else {
            const auto* error = std::get_if<AccountError>(&*result);
            ASSERT_TRUE(error);
            EXPECT_EQ(*error, AccountError(AuthError::invalidResponse()));
        }
    }
}

TEST(Transport, MayCarryCredentials)
{
    for (const char* yes : {"https://gw.example.com", "http://127.0.0.1:1", "http://127.1.2.3",
                            "http://localhost:8080", "http://LOCALHOST", "http://[::1]:8080"})
        EXPECT_TRUE(mayCarryCredentials(QUrl(QString::fromLatin1(yes)))) << yes;
    for (const char* no :
         {"http://gw.example.com", "http://10.0.0.7", "http://localhost.example.com",
          "http://[::2]", "ws://127.0.0.1", "ftp://127.0.0.1", ""})
        EXPECT_FALSE(mayCarryCredentials(QUrl(QString::fromLatin1(no)))) << no;
}

TEST(Transport, DestroyedWithARequestOutCancelsIt)
{
    AccountPeer peer;
    ASSERT_TRUE(peer.listen());
    peer.script("GET", "/me", AccountPeer::Reply::stalled());
    QFuture<AccountResult<HTTPResponse>> pending;
    {
        NetworkAccessTransport transport;
        pending =
            transport.send(requestTo(AuthAPI::appendingPath(peer.baseUrl(), QStringLiteral("me"))));
        ASSERT_TRUE(peer.waitForRequests(1));
    }
    EXPECT_TRUE(pending.isFinished());
    EXPECT_TRUE(pending.isCanceled());
}

TEST(RedactedUrl, StripsUserInformation)
{
    const QUrl url(QStringLiteral("https://ann:p%40ss@h.example:8443/x?q=1"));
    EXPECT_EQ(redactedUrl(url), u"https://h.example:8443/x?q=1");
    EXPECT_EQ(redactedText(QStringLiteral(
                               "Error transferring https://ann:p%40ss@h.example:8443/x?q=1 - boom"),
                           url),
              u"Error transferring https://h.example:8443/x?q=1 - boom");
    EXPECT_EQ(redactedText(QStringLiteral("user ann:p@ss@ said p@ss"), url), u"user  said ***");
    EXPECT_EQ(redactedText(QStringLiteral("nothing to hide"), QUrl(QStringLiteral("https://h/"))),
              u"nothing to hide");
}
