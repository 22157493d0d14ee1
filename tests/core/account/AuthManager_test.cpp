// The token manager against the loopback account peer: request bodies on the wire, the
// single refresh in flight, who wins when a sign-out or a new sign-in overtakes a refresh,
// the 401 handling of each operation, bad bodies, the time-out and plain-HTTP refusal.
#include "core/account/AuthManager.h"
#include "core/account/Epoch2001.h"

#include "AccountPeer.h"
#include "FutureWait.h"

#include <QMutex>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;
using Reply = AccountPeer::Reply;

namespace {

// Records every store call; the manager calls it on its own thread.
class RecordingTokenStore final : public TokenStore
{
public:
    std::optional<AuthTokens> load() override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("load");
        return m_value;
    }
    bool save(const AuthTokens& tokens) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("save ") + tokens.accessToken;
        if (!m_keeps)
            return false;
        m_value = tokens;
        return true;
    }
    void clear() override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("clear");
        m_value.reset();
    }

    void preset(std::optional<AuthTokens> tokens)
    {
        QMutexLocker lock(&m_mutex);
        m_value = std::move(tokens);
    }
    std::optional<AuthTokens> value()
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }
    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Plays a keyring that refuses every write.
    void setKeeps(bool keeps)
    {
        QMutexLocker lock(&m_mutex);
        m_keeps = keeps;
    }

private:
    QMutex m_mutex;
    std::optional<AuthTokens> m_value;
    QStringList m_calls;
    bool m_keeps = true;
};

// Answers every request at once with a fixed status and records it; for checks that need
// no wire.
class RecordingTransport final : public HTTPTransport
{
public:
    QFuture<AccountResult<HTTPResponse>> send(const HTTPRequest& request) override
    {
        QMutexLocker lock(&m_mutex);
        m_urls << request.url;
        return QtFuture::makeReadyFuture(AccountResult<HTTPResponse>(HTTPResponse{204, {}, {}}));
    }
    QList<QUrl> urls()
    {
        QMutexLocker lock(&m_mutex);
        return m_urls;
    }

private:
    QMutex m_mutex;
    QList<QUrl> m_urls;
};

const QDateTime t0 = QDateTime(QDate(2025, 6, 2), QTime(14, 5, 9), Qt::UTC);

template <typename T> T get(const QFuture<T>& future)
{
    auto result = testenv::resultOf(future, 10000);
    if (!result) {
        ADD_FAILURE() << "the future did not finish";
        return T{};
    }
    return *result;
}

std::optional<AccountError> errorOf(const auto& result)
{
    if (const auto* e = std::get_if<AccountError>(&result))
        return *e;
    return std::nullopt;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class AuthManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.listen());
        setBase(AuthAPI::baseURL(peer.dictationUrl()));
    }

    std::unique_ptr<AuthManager>
    make(std::optional<AuthTokens> initial = std::nullopt,
         std::chrono::milliseconds timeout = AuthManager::defaultRequestTimeout)
    {
        store->preset(std::move(initial));
        return std::make_unique<AuthManager>([this] { return base(); }, store,
                                             std::make_unique<NetworkAccessTransport>(),
                                             [this] { return now(); }, timeout);
    }

    // A token set whose access token expires that many seconds from now.
    AuthTokens held(double expiresIn) const
    {
        return AuthTokens{QStringLiteral("access-old"), QStringLiteral("refresh-old"),
                          now().addMSecs(qint64(expiresIn * 1000)), QStringLiteral("user-1"),
                          QStringLiteral("user@example.com")};
    }

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(m_nowMs.load(), Qt::UTC); }
    void advance(double seconds) { m_nowMs += qint64(seconds * 1000); }

    std::optional<QUrl> base()
    {
        QMutexLocker lock(&m_baseMutex);
        return m_base;
    }
    void setBase(std::optional<QUrl> url)
    {
        QMutexLocker lock(&m_baseMutex);
        m_base = std::move(url);
    }

    qsizetype refreshes() const { return peer.requests("POST", "/auth/refresh").size(); }

    AccountPeer peer;
    std::shared_ptr<RecordingTokenStore> store = std::make_shared<RecordingTokenStore>();

private:
    std::atomic<qint64> m_nowMs{t0.toMSecsSinceEpoch()};
    QMutex m_baseMutex;
    std::optional<QUrl> m_base;
};

TEST_F(AuthManagerTest, CreationReadsTheStoreOnceAndSendsNothing)
{
    const AuthTokens tokens = held(3600);
    auto auth = make(tokens);
    EXPECT_EQ(get(auth->tokens()), tokens);
    EXPECT_EQ(get(auth->validAccessToken()), std::optional<QString>(tokens.accessToken));
    EXPECT_EQ(get(auth->tokens()), tokens);
    EXPECT_EQ(store->calls(), QStringList{QStringLiteral("load")}); // kept in memory
    EXPECT_TRUE(peer.requests().isEmpty());
}

// A keyring unlocked after launch (it asked for a password, or its wait ran out): the tokens
// it holds count from the next operation that needs them, until this run signs in or out.
TEST_F(AuthManagerTest, NoTokensAtCreationAreLookedForAgain)
{
    auto auth = make();
    EXPECT_EQ(get(auth->tokens()), std::nullopt);
    const AuthTokens tokens = held(3600);
    store->preset(tokens); // unlocked now
    EXPECT_EQ(get(auth->validAccessToken()), std::optional<QString>(tokens.accessToken));
    EXPECT_EQ(get(auth->tokens()), tokens);
    const qsizetype loads = store->calls().count(QStringLiteral("load"));
    EXPECT_EQ(loads, 3); // at creation, by the first tokens(), and by the one that found them

    // Signed out in this run: the store's old word does not come back.
    ASSERT_TRUE(testenv::finishes(auth->logout()));
    store->preset(tokens);
    EXPECT_EQ(get(auth->tokens()), std::nullopt);
    EXPECT_EQ(store->calls().count(QStringLiteral("load")), loads);
}

TEST_F(AuthManagerTest, ExchangeSendsTheCodeAndStoresTheNewSet)
{
    auto auth = make(held(3600));
    peer.addCode(QStringLiteral("abc"));
    // The expiry counts from the clock after the response, not when the request left.
    peer.script("POST", "/auth/exchange",
                Reply::tokens("access-new", "refresh-new", 3600.5, "user-9").held());
    auto pending = auth->exchange(QStringLiteral("abc"), QStringLiteral("verifier-1"));
    ASSERT_TRUE(peer.waitForRequests(1));
    advance(100);
    peer.release();
    const auto result = get(pending);
    ASSERT_TRUE(std::holds_alternative<AuthTokens>(result))
        << description(*errorOf(result)).toStdString();
    const AuthTokens expected{QStringLiteral("access-new"), QStringLiteral("refresh-new"),
                              t0.addMSecs(3700500), QStringLiteral("user-9"), std::nullopt};
    EXPECT_EQ(std::get<AuthTokens>(result), expected);
    EXPECT_EQ(get(auth->tokens()), expected);
    EXPECT_EQ(store->value(), expected);

    const AccountPeer::Request sent = peer.requests().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/auth/exchange");
    EXPECT_EQ(sent.body, R"({"code":"abc","codeVerifier":"verifier-1","platform":"macos"})");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Authorization"), std::nullopt);
}

TEST_F(AuthManagerTest, SaysWhenTheStoreDidNotKeepTheTokens)
{
    auto auth = make();
    QMutex mutex;
    QList<bool> heard;
    QObject::connect(
        auth.get(), &AuthManager::tokensUnsavedChanged, auth.get(),
        [&](bool unsaved) {
            QMutexLocker lock(&mutex);
            heard << unsaved;
        },
        Qt::DirectConnection);
    const auto heardSoFar = [&] {
        QMutexLocker lock(&mutex);
        return heard;
    };

    store->setKeeps(false);
    peer.addCode(QStringLiteral("abc"));
    const auto result = get(auth->exchange(QStringLiteral("abc"), QStringLiteral("verifier-1")));
    ASSERT_TRUE(std::holds_alternative<AuthTokens>(result));
    EXPECT_EQ(heardSoFar(), QList<bool>{true});
    EXPECT_EQ(get(auth->tokens()), std::get<AuthTokens>(result)); // held for this run
    EXPECT_EQ(store->value(), std::nullopt);

    // A refresh the store keeps makes the sign-in last again; a sign-out has nothing to keep.
    store->setKeeps(true);
    EXPECT_EQ(get(auth->refresh()).index(), 0u);
    EXPECT_EQ(heardSoFar(), (QList<bool>{true, false}));
    ASSERT_TRUE(testenv::finishes(auth->logout()));
    EXPECT_EQ(heardSoFar(), (QList<bool>{true, false, false}));
}

TEST_F(AuthManagerTest, ExchangeSendsADeviceNameOnlyWhenGiven)
{
    auto auth = make();
    for (const QString& name : {QStringLiteral("Ann's \"laptop\""), QString()}) {
        peer.addCode(QStringLiteral("c"));
        get(auth->exchange(QStringLiteral("c"), QStringLiteral("v"), name));
    }
    const auto sent = peer.requests("POST", "/auth/exchange");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(
        sent[0].body,
        R"({"code":"c","codeVerifier":"v","deviceName":"Ann's \"laptop\"","platform":"macos"})");
    EXPECT_EQ(sent[1].body,
              R"({"code":"c","codeVerifier":"v","deviceName":"","platform":"macos"})");
}

TEST_F(AuthManagerTest, ExchangeAgainstTheServicesPkceCheck)
{
    auto auth = make();
    const auto pkce = PKCE::generate();
    ASSERT_TRUE(pkce);
    peer.addCode(QStringLiteral("code-pkce"), pkce->challenge);
    const auto wrong =
        get(auth->exchange(QStringLiteral("code-pkce"), QStringLiteral("another verifier")));
    EXPECT_EQ(errorOf(wrong),
              AccountError(AuthError::server(400, QStringLiteral("invalid_grant"))));
    EXPECT_EQ(get(auth->tokens()), std::nullopt);
    const auto right = get(auth->exchange(QStringLiteral("code-pkce"), pkce->verifier));
    ASSERT_TRUE(std::holds_alternative<AuthTokens>(right));
    EXPECT_EQ(std::get<AuthTokens>(right).email, u"user@example.com");
}

TEST_F(AuthManagerTest, RefreshSendsOnlyTheRefreshToken)
{
    auto auth = make(held(60));
    peer.addRefreshToken(QStringLiteral("refresh-old"));
    const auto result = get(auth->refresh());
    ASSERT_TRUE(std::holds_alternative<std::optional<AuthTokens>>(result));
    const auto tokens = std::get<std::optional<AuthTokens>>(result);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->accessToken, u"access-1");
    EXPECT_EQ(tokens->refreshToken, u"refresh-1");
    EXPECT_EQ(tokens->accessExpiresAt, t0.addSecs(3600));
    EXPECT_EQ(store->value(), tokens);

    ASSERT_EQ(refreshes(), 1);
    const AccountPeer::Request sent = peer.requests().front();
    EXPECT_EQ(sent.body, R"({"refreshToken":"refresh-old"})");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Authorization"), std::nullopt);
}

TEST_F(AuthManagerTest, ValidAccessTokenRefreshesFrom300SecondsBeforeExpiry)
{
    const struct
    {
        double left;
        qsizetype refreshes;
        const char16_t* token;
    } cases[] = {{301, 0, u"access-old"}, {300, 1, u"access-1"}, {-30, 1, u"access-1"}};
    for (const auto& c : cases) {
        AccountPeer local;
        ASSERT_TRUE(local.listen());
        setBase(AuthAPI::baseURL(local.dictationUrl()));
        local.addRefreshToken(QStringLiteral("refresh-old"));
        auto auth = make(held(c.left));
        EXPECT_EQ(get(auth->validAccessToken()), QString::fromUtf16(c.token)) << c.left;
        EXPECT_EQ(local.requests("POST", "/auth/refresh").size(), c.refreshes) << c.left;
    }
}

TEST_F(AuthManagerTest, ConcurrentCallersShareOneRefresh)
{
    auto auth = make(held(100));
    peer.script("POST", "/auth/refresh", Reply::tokens("access-new", "refresh-new", 3600).held());
    auto first = auth->validAccessToken();
    auto second = auth->validAccessToken();
    auto direct = auth->refresh();
    ASSERT_TRUE(peer.waitForRequests(1));
    EXPECT_FALSE(first.isFinished() || second.isFinished() || direct.isFinished());
    peer.release();
    EXPECT_EQ(get(first), u"access-new");
    EXPECT_EQ(get(second), u"access-new");
    const auto refreshed = get(direct);
    ASSERT_TRUE(std::holds_alternative<std::optional<AuthTokens>>(refreshed));
    EXPECT_EQ(std::get<std::optional<AuthTokens>>(refreshed)->accessToken, u"access-new");
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(store->calls(),
              (QStringList{QStringLiteral("load"), QStringLiteral("save access-new")}));

    // Once it is over, the next refresh is a new one.
    peer.addRefreshToken(QStringLiteral("refresh-new"));
    get(auth->refresh());
    EXPECT_EQ(refreshes(), 2);
}

TEST_F(AuthManagerTest, ConcurrentCallersShareTheRefreshsFailure)
{
    auto auth = make(held(100));
    peer.script("POST", "/auth/refresh", Reply::error(503, QStringLiteral("maintenance")).held());
    auto a = auth->refresh();
    auto b = auth->refresh();
    ASSERT_TRUE(peer.waitForRequests(1));
    peer.release();
    const AccountError expected = AuthError::server(503, QStringLiteral("maintenance"));
    EXPECT_EQ(errorOf(get(a)), expected);
    EXPECT_EQ(errorOf(get(b)), expected);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(get(auth->tokens()), held(100));
}

TEST_F(AuthManagerTest, ARefusedRefreshSignsOut)
{
    auto auth = make(held(100)); // the peer does not know "refresh-old": 401
    EXPECT_EQ(get(auth->validAccessToken()), std::nullopt);
    EXPECT_EQ(get(auth->tokens()), std::nullopt);
    EXPECT_EQ(store->calls(), (QStringList{QStringLiteral("load"), QStringLiteral("clear")}));
    EXPECT_EQ(get(auth->validAccessToken()), std::nullopt);
    EXPECT_EQ(get(auth->refresh()).index(), 0u);
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(AuthManagerTest, ANetworkFailureKeepsEvenAnExpiredToken)
{
    setBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
    auto auth = make(held(-60));
    EXPECT_EQ(get(auth->validAccessToken()), u"access-old");
    const auto refreshed = get(auth->refresh());
    ASSERT_TRUE(errorOf(refreshed));
    EXPECT_TRUE(std::holds_alternative<TransportError>(*errorOf(refreshed)));
    EXPECT_EQ(get(auth->tokens()), held(-60));
    EXPECT_EQ(store->calls(), QStringList{QStringLiteral("load")});
}

TEST_F(AuthManagerTest, SignOutDuringARefreshWins)
{
    auto auth = make(held(100));
    peer.script("POST", "/auth/refresh", Reply::tokens("access-new", "refresh-new", 3600).held());
    auto refreshing = auth->refresh();
    ASSERT_TRUE(peer.waitForRequests(1));
    auto signingOut = auth->logout();
    EXPECT_EQ(get(auth->tokens()), std::nullopt); // at once, before the refresh is answered
    peer.release();

    const auto refreshed = get(refreshing);
    ASSERT_TRUE(std::holds_alternative<std::optional<AuthTokens>>(refreshed));
    EXPECT_EQ(std::get<std::optional<AuthTokens>>(refreshed), std::nullopt);
    EXPECT_TRUE(testenv::finishes(signingOut));
    EXPECT_EQ(get(auth->tokens()), std::nullopt);
    EXPECT_EQ(store->calls(), (QStringList{QStringLiteral("load"), QStringLiteral("clear")}));
    const auto logouts = peer.requests("POST", "/auth/logout");
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts[0].body, R"({"refreshToken":"refresh-old"})");
}

TEST_F(AuthManagerTest, ANewSignInDuringARefreshWins)
{
    const struct
    {
        const char* name;
        Reply refreshReply;
    } cases[] = {
        {"refresh succeeds", Reply::tokens("access-new", "refresh-new", 3600).held()},
        {"refresh refused", Reply::error(401, QStringLiteral("invalid_token")).held()},
    };
    for (const auto& c : cases) {
        AccountPeer local;
        ASSERT_TRUE(local.listen());
        setBase(AuthAPI::baseURL(local.dictationUrl()));
        auto auth = make(held(100));
        local.script("POST", "/auth/refresh", c.refreshReply);
        local.addCode(QStringLiteral("abc"));
        auto refreshing = auth->refresh();
        ASSERT_TRUE(local.waitForRequests(1));
        const auto signedIn = get(auth->exchange(QStringLiteral("abc"), QStringLiteral("v")));
        ASSERT_TRUE(std::holds_alternative<AuthTokens>(signedIn)) << c.name;
        const AuthTokens fresh = std::get<AuthTokens>(signedIn);
        EXPECT_FALSE(refreshing.isFinished()) << c.name;
        local.release();

        const auto refreshed = get(refreshing);
        ASSERT_TRUE(std::holds_alternative<std::optional<AuthTokens>>(refreshed)) << c.name;
        if (c.refreshReply.status == 200)
            EXPECT_EQ(std::get<std::optional<AuthTokens>>(refreshed), fresh) << c.name;
        else
            EXPECT_EQ(std::get<std::optional<AuthTokens>>(refreshed), std::nullopt) << c.name;
        EXPECT_EQ(get(auth->tokens()), fresh) << c.name;
        EXPECT_EQ(store->value(), fresh) << c.name;
        EXPECT_EQ(store->calls().last(), QStringLiteral("save ") + fresh.accessToken) << c.name;
    }
}

TEST_F(AuthManagerTest, LogoutWithoutTokensOrServer)
{
    auto auth = make();
    EXPECT_TRUE(testenv::finishes(auth->logout()));
    EXPECT_TRUE(peer.requests().isEmpty());

    setBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
    auto unreachable = make(held(3600));
    EXPECT_TRUE(testenv::finishes(unreachable->logout()));
    EXPECT_EQ(get(unreachable->tokens()), std::nullopt);
    EXPECT_EQ(store->value(), std::nullopt);
}

TEST_F(AuthManagerTest, DeleteAccountRetriesOnceAfterARefresh)
{
    auto auth = make(held(3600));
    peer.addRefreshToken(QStringLiteral("refresh-old"));
    peer.script("DELETE", "/me", Reply::error(401, QStringLiteral("expired")));
    EXPECT_EQ(get(auth->deleteAccount()), std::nullopt);
    const auto deletes = peer.requests("DELETE", "/me");
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[0].header("Authorization"), "Bearer access-old");
    EXPECT_EQ(deletes[1].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(deletes[0].header("Content-Type"), std::nullopt);
    EXPECT_TRUE(deletes[0].body.isEmpty());
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(get(auth->tokens()), std::nullopt);
    EXPECT_EQ(store->value(), std::nullopt);
    EXPECT_TRUE(peer.accountDeleted(QStringLiteral("user-1")));
}

TEST_F(AuthManagerTest, DeleteAccountRefusedTwiceKeepsTheRefreshedSet)
{
    auto auth = make(held(3600));
    peer.addRefreshToken(QStringLiteral("refresh-old"));
    peer.script("DELETE", "/me", Reply::error(401, QStringLiteral("expired")));
    peer.script("DELETE", "/me", Reply::error(401, QStringLiteral("expired")));
    EXPECT_EQ(get(auth->deleteAccount()), AccountError(AuthError::unauthorized()));
    EXPECT_EQ(peer.requests("DELETE", "/me").size(), 2);
    const auto tokens = get(auth->tokens());
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->accessToken, u"access-1");

    auto signedOut = make();
    EXPECT_EQ(get(signedOut->deleteAccount()), AccountError(AuthError::unauthorized()));
    EXPECT_EQ(peer.requests("DELETE", "/me").size(), 2);
}

TEST_F(AuthManagerTest, MeReadsTheAccountDocument)
{
    peer.setStats(
        QJsonObject{{QStringLiteral("week"),
                     QJsonObject{{QStringLiteral("seconds"), 90}, {QStringLiteral("count"), 3}}},
                    {QStringLiteral("month"),
                     QJsonObject{{QStringLiteral("seconds"), 600}, {QStringLiteral("count"), 9}}}});
    peer.addRefreshToken(QStringLiteral("refresh-old"));
    auto auth = make(held(3600));
    // A 401 first: the manager refreshes and asks again with the new token.
    peer.script("GET", "/me", Reply::error(401, QStringLiteral("expired")));
    const auto me = get(auth->me());
    ASSERT_TRUE(std::holds_alternative<MeResponse>(me)) << description(*errorOf(me)).toStdString();
    EXPECT_EQ(std::get<MeResponse>(me).stats, (UsageStats{{90, 3}, {600, 9}}));
    const auto gets = peer.requests("GET", "/me");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_EQ(gets[1].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(gets[1].header("Content-Type"), std::nullopt);
}

TEST_F(AuthManagerTest, MeFailures)
{
    auto signedOut = make();
    EXPECT_EQ(errorOf(get(signedOut->me())), AccountError(AuthError::unauthorized()));
    EXPECT_TRUE(peer.requests().isEmpty());

    auto auth = make(held(3600));
    peer.script("GET", "/me", Reply::raw(200, "[1,2,3]"));
    EXPECT_EQ(errorOf(get(auth->me())), AccountError(AuthError::invalidResponse()));
    EXPECT_EQ(peer.requests("GET", "/me").size(), 1);
    EXPECT_EQ(get(auth->tokens()), held(3600));
}

TEST_F(AuthManagerTest, WithoutAServerNothingIsSent)
{
    setBase(std::nullopt);
    auto auth = make(held(100));
    EXPECT_EQ(errorOf(get(auth->exchange(QStringLiteral("c"), QStringLiteral("v")))),
              AccountError(AuthError::noServer()));
    EXPECT_EQ(errorOf(get(auth->refresh())), AccountError(AuthError::noServer()));
    EXPECT_EQ(get(auth->validAccessToken()), u"access-old");
    EXPECT_EQ(get(auth->tokens()), held(100));
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(AuthManagerTest, StatusesBecomeTheServicesErrors)
{
    const struct
    {
        Reply reply;
        AccountError expected;
    } cases[] = {
        {Reply::error(500, QStringLiteral("c")), AuthError::server(500, QStringLiteral("c"))},
        {Reply::raw(502, "<html>bad gateway</html>"),
         AuthError::server(502, QStringLiteral("http"))},
        {Reply::raw(429, R"({"error":5})"), AuthError::server(429, QStringLiteral("http"))},
        {Reply::raw(400, R"({"message":"no code"})"),
         AuthError::server(400, QStringLiteral("http"))},
        {Reply::error(401, QStringLiteral("whatever")), AuthError::unauthorized()},
        {Reply::raw(401, "not json"), AuthError::unauthorized()},
        {Reply::raw(200, R"({"accessToken":"a"})"), AuthError::invalidResponse()},
        {Reply::raw(201, ""), AuthError::invalidResponse()},
    };
    auto auth = make(held(3600));
    for (const auto& c : cases) {
        peer.script("POST", "/auth/exchange", c.reply);
        EXPECT_EQ(errorOf(get(auth->exchange(QStringLiteral("c"), QStringLiteral("v")))),
                  c.expected)
            << c.reply.status << " " << c.reply.body.toStdString();
    }
    EXPECT_EQ(get(auth->tokens()), held(3600));
    EXPECT_EQ(store->calls(), QStringList{QStringLiteral("load")});
}

TEST_F(AuthManagerTest, BadRefreshBodiesNeverLoseAValidSet)
{
    const QByteArray bodies[] = {
        "",
        "\xff\xfe\x00garbage",
        R"({"accessToken":"a","accessExpiresIn":"soon","refreshToken":"r","user":{"id":"u"}})",
        R"({"accessToken":"a","accessExpiresIn":60,"refreshToken":"r","user":{"id":null}})",
        R"({"accessToken":["a"],"accessExpiresIn":60,"refreshToken":"r","user":{"id":"u"}})",
        QByteArray(4 << 20, '{'),
    };
    auto auth = make(held(100));
    for (const QByteArray& body : bodies) {
        peer.script("POST", "/auth/refresh", Reply::raw(200, body));
        peer.script("POST", "/auth/refresh", Reply::raw(200, body));
        EXPECT_EQ(errorOf(get(auth->refresh())), AccountError(AuthError::invalidResponse()))
            << body.left(40).toStdString();
        EXPECT_EQ(get(auth->validAccessToken()), u"access-old"); // refreshes and fails again
    }
    EXPECT_EQ(get(auth->tokens()), held(100));
    EXPECT_EQ(store->calls(), QStringList{QStringLiteral("load")});
}

TEST_F(AuthManagerTest, AStalledServiceTimesOutWithoutBlockingTheManager)
{
    EXPECT_EQ(AuthManager::defaultRequestTimeout, 15s);
    auto auth = make(held(100), 400ms);
    peer.script("POST", "/auth/refresh", Reply::stalled());
    auto refreshing = auth->refresh();
    ASSERT_TRUE(peer.waitForRequests(1));
    EXPECT_FALSE(refreshing.isFinished());
    // Other calls go on while the request is out.
    EXPECT_EQ(get(auth->tokens()), held(100));
    const auto refreshed = get(refreshing);
    const auto failure = errorOf(refreshed);
    ASSERT_TRUE(failure);
    const auto* error = std::get_if<TransportError>(&*failure);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, QNetworkReply::TimeoutError);
    EXPECT_EQ(get(auth->tokens()), held(100));
}

TEST_F(AuthManagerTest, DestroyedWithARequestOut)
{
    peer.script("POST", "/auth/refresh", Reply::stalled());
    QFuture<AuthManager::RefreshResult> refreshing;
    {
        auto auth = make(held(100));
        refreshing = auth->refresh();
        ASSERT_TRUE(peer.waitForRequests(1));
    }
    EXPECT_TRUE(testenv::finishes(refreshing));
    EXPECT_TRUE(refreshing.isCanceled());
    EXPECT_EQ(store->calls(), QStringList{QStringLiteral("load")});
}

namespace {
QMutex logMutex;
QStringList logLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&logMutex);
    logLines << message;
}
} // namespace

TEST(AuthManagerTransport, PlainHTTPGoesToThisMachineOnly)
{
    const struct
    {
        const char* base;
        bool sent;
    } cases[] = {
        {"http://gw.example.com", false}, {"http://ann:hunter2@gw.example.com:8080", false},
        {"http://10.0.0.7:8080", false},  {"http://127.0.0.1:8080", true},
        {"http://127.8.9.10:8080", true}, {"http://localhost:8080", true},
        {"http://[::1]:8080", true},      {"https://gw.example.com", true},
    };
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    for (const auto& c : cases) {
        auto transport = std::make_unique<RecordingTransport>();
        RecordingTransport* seen = transport.get();
        const QUrl base(QString::fromUtf8(c.base));
        AuthManager auth([base] { return std::optional<QUrl>(base); },
                         std::make_shared<MemoryTokenStore>(), std::move(transport));
        const auto result = get(auth.exchange(QStringLiteral("c"), QStringLiteral("v")));
        EXPECT_EQ(seen->urls().size(), c.sent ? 1 : 0) << c.base;
        if (c.sent)
            EXPECT_EQ(seen->urls().value(0).path(), u"/auth/exchange");
        else
            EXPECT_EQ(errorOf(result), AccountError(AuthError::noServer())) << c.base;
    }
    qInstallMessageHandler(previous);
    QMutexLocker lock(&logMutex);
    EXPECT_FALSE(logLines.isEmpty());
    for (const QString& line : logLines) {
        EXPECT_FALSE(line.contains(u"hunter2")) << line.toStdString();
        EXPECT_FALSE(line.contains(u"ann")) << line.toStdString();
    }
}
