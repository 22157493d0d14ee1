// Sign-in primitives: API base, browser start URL, callback reading, PKCE, the token set's
// stored form, the service's bodies and the error texts.
#include "core/account/Auth.h"
#include "core/account/Epoch2001.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QDateTime at(double secondsSince2001)
{
    return Epoch2001::fromSecondsSince2001(secondsSince2001);
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(Epoch2001, ConvertsAroundTheReferenceDate)
{
    EXPECT_EQ(at(0), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(
        Epoch2001::secondsSince2001(QDateTime(QDate(2001, 1, 1), QTime(0, 1, 1, 500), Qt::UTC)),
        61.5);
    EXPECT_EQ(at(-978307200), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // Outside numbers never overflow: they are held at a far bound.
    EXPECT_TRUE(at(1e300).isValid());
    EXPECT_EQ(at(1e300), at(1e200));
    EXPECT_TRUE(at(-1e300).isValid());
}

TEST(AuthProvider, RawTextsBothWays)
{
    EXPECT_EQ(toRaw(AuthProvider::apple), u"apple");
    EXPECT_EQ(toRaw(AuthProvider::google), u"google");
    EXPECT_EQ(fromRaw<AuthProvider>(u"google"), AuthProvider::google);
    EXPECT_EQ(fromRaw<AuthProvider>(u"Google"), std::nullopt);
    EXPECT_EQ(fromRaw<AuthProvider>(u""), std::nullopt);
    EXPECT_EQ(allAuthProviders()[0], AuthProvider::apple);
    EXPECT_EQ(allAuthProviders()[1], AuthProvider::google);
}

TEST(AuthAPI, BaseURLFromDictationURL)
{
    struct Case
    {
        const char* dictation;
        const char* base; // nullptr: none
    } cases[] = {
        {"wss://gw.example.com/v1/dictate", "https://gw.example.com"},
        {"wss://gw.example.com:8443/v1/dictate?x=1#frag", "https://gw.example.com:8443"},
        {"ws://127.0.0.1:8080/v1/dictate", "http://127.0.0.1:8080"},
        {"WS://127.0.0.1:8080/v1/dictate", "http://127.0.0.1:8080"},
        {"wss://user:pw@gw.example.com/v1", "https://user:pw@gw.example.com"},
        {"https://gw.example.com/v1/dictate", nullptr},
        {"http://gw.example.com/v1/dictate", nullptr},
        {"ftp://gw.example.com/", nullptr},
        {"gw.example.com/v1/dictate", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto base = AuthAPI::baseURL(QUrl(QString::fromUtf8(c.dictation)));
        if (!c.base) {
            EXPECT_EQ(base, std::nullopt) << c.dictation;
            continue;
        }
        ASSERT_TRUE(base) << c.dictation;
        EXPECT_EQ(base->toString(), QString::fromUtf8(c.base)) << c.dictation;
        EXPECT_TRUE(base->path().isEmpty()) << c.dictation;
    }
}

TEST(AuthAPI, WebStartURLCarriesFourItemsInOrder)
{
    const QUrl url = AuthAPI::webStartURL(QUrl(QStringLiteral("https://h.example")),
                                          AuthProvider::google, QStringLiteral("c-_9"));
    EXPECT_EQ(url.host(), u"h.example");
    EXPECT_EQ(url.path(), u"/auth/web/start");
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              u"provider=google&platform=macos&code_challenge=c-_9&redirect_uri=parlora://auth");
    EXPECT_TRUE(url.isValid());
}

TEST(AuthAPI, AppendingPathKeepsTheBase)
{
    EXPECT_EQ(AuthAPI::appendingPath(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                     QStringLiteral("auth/exchange"))
                  .toString(),
              u"http://127.0.0.1:9/auth/exchange");
    EXPECT_EQ(AuthAPI::appendingPath(QUrl(QStringLiteral("https://h/api/")), QStringLiteral("me"))
                  .toString(),
              u"https://h/api/me");
    EXPECT_EQ(AuthAPI::appendingPath(QUrl(QStringLiteral("https://h/api")), QStringLiteral("me"))
                  .toString(),
              u"https://h/api/me");
}

TEST(AuthAPI, ParseCallback)
{
    using R = AuthAPI::CallbackResult;
    const R failed = R::error(QStringLiteral("failed"));
    struct Case
    {
        const char* url;
        R expected;
    } cases[] = {
        {"parlora://auth?code=abc", R::code(QStringLiteral("abc"))},
        {"PARLORA://auth?code=abc", R::code(QStringLiteral("abc"))},
        {"parlora://AUTH?code=abc", failed},
        {"parlora://auth?code=&error=denied", R::error(QStringLiteral("denied"))},
        {"parlora://auth?code=&code=abc", failed},
        {"parlora://auth?error=", R::error(QString())},
        {"parlora://auth?error", failed},
        {"parlora://auth", failed},
        {"parlora://auth?", failed},
        {"parlora://other?code=abc", failed},
        {"parlora://auth?error=cancelled", R::error(QStringLiteral("cancelled"))},
        {"parlora://auth?state=1&code=abc&code=def", R::code(QStringLiteral("abc"))},
        {"parlora://auth?error=a&error=b", R::error(QStringLiteral("a"))},
        {"parlora://auth?code", failed},
        // Percent escapes are decoded, "+" stays "+".
        {"parlora://auth?code=a%2Fb+c", R::code(QStringLiteral("a/b+c"))},
        {"parlora://auth?%63ode=abc", R::code(QStringLiteral("abc"))},
        {"parlora://auth?error=caf%C3%A9", R::error(QStringLiteral("café"))},
        {"parlora://auth/?code=abc#fragment", R::code(QStringLiteral("abc"))},
        {"parlora://auth?code=abc#code=zzz", R::code(QStringLiteral("abc"))},
        // Not a URL, or not this callback.
        {"parlora://auth?code=a%2", failed},
        {"parlora://auth?code=a%zz", failed},
        {"parlora://auth?code=%FF", failed},
        {"parlora://auth?code=a b", failed},
        {"https://auth?code=abc", failed},
        {"parlora:auth?code=abc", failed},
        {"parlora:/auth?code=abc", failed},
        {"://auth?code=abc", failed},
        {"", failed},
        {"parlora://authx?code=abc", failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuthAPI::parseCallback(QString::fromUtf8(c.url)), c.expected) << c.url;
}

TEST(PKCE, MatchesTheRfc7636Example)
{
    // RFC 7636, appendix B: the 32 octets, their verifier and its S256 challenge.
    const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                    125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                    191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    const QString verifier = PKCE::base64url(QByteArray(reinterpret_cast<const char*>(octets), 32));
    EXPECT_EQ(verifier, u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const PKCE pkce(verifier);
    EXPECT_EQ(pkce.verifier, verifier);
    EXPECT_EQ(pkce.challenge, u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Standard base64 "+/8=" becomes "-_8".
    EXPECT_EQ(PKCE::base64url(QByteArray::fromHex("fbff")), u"-_8");
    EXPECT_EQ(PKCE::base64url(QByteArray(32, '\xff')).size(), 43);
}

TEST(PKCE, GeneratedPairsAreFreshAndWellFormed)
{
    const auto a = PKCE::generate();
    const auto b = PKCE::generate();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->verifier, b->verifier);
    for (const PKCE& p : {*a, *b}) {
        EXPECT_EQ(p.verifier.size(), 43);
        EXPECT_EQ(p.challenge.size(), 43);
        EXPECT_EQ(p.challenge, PKCE::challengeFor(p.verifier));
        for (const QString& s : {p.verifier, p.challenge})
            for (QChar ch : s)
                EXPECT_TRUE(ch.isLetterOrNumber() || ch == u'-' || ch == u'_') << s.toStdString();
    }
}

TEST(PKCE, NoPairWithoutSecureRandomBytes)
{
    EXPECT_EQ(PKCE::generate([](std::span<std::byte>) { return false; }), std::nullopt);
    const auto fixed = PKCE::generate([](std::span<std::byte> out) {
        std::fill(out.begin(), out.end(), std::byte{0});
        return true;
    });
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->verifier, QString(43, u'A'));
}

TEST(AuthTokens, NeedsRefreshFromTheMarginOn)
{
    const AuthTokens t{
        QStringLiteral("a"), QStringLiteral("r"), at(10000), QStringLiteral("u"), {}};
    EXPECT_FALSE(t.needsRefresh(at(10000 - 301), 300));
    EXPECT_TRUE(t.needsRefresh(at(10000 - 300), 300));
    EXPECT_TRUE(t.needsRefresh(at(10000), 300));
    EXPECT_TRUE(t.needsRefresh(at(20000), 300));
}

TEST(AuthTokens, StoredFormRoundTrips)
{
    const AuthTokens withEmail{QStringLiteral("acc"), QStringLiteral("ref"), at(770000000.125),
                               QStringLiteral("u1"), QStringLiteral("a@b.c")};
    const AuthTokens without{QStringLiteral("acc"), QStringLiteral("ref"), at(770000000.5),
                             QStringLiteral("u1"), std::nullopt};
    EXPECT_EQ(
        compact(without.toJson()),
        R"({"accessExpiresAt":770000000.5,"accessToken":"acc","refreshToken":"ref","userId":"u1"})");
    for (const AuthTokens& t : {withEmail, without}) {
        const auto back =
            AuthTokens::fromJson(QJsonDocument::fromJson(compact(t.toJson())).object());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, t);
    }
}

TEST(AuthTokens, StoredDocumentsThatAreNoTokenSet)
{
    const char* good = R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":5,"userId":"u"})";
    EXPECT_TRUE(AuthTokens::fromJson(QJsonDocument::fromJson(good).object()));
    const char* bad[] = {
        R"({})",
        R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":5})",
        R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":"5","userId":"u"})",
        R"({"accessToken":1,"refreshToken":"r","accessExpiresAt":5,"userId":"u"})",
        R"({"accessToken":"a","refreshToken":null,"accessExpiresAt":5,"userId":"u"})",
        R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":5,"userId":"u","email":7})",
        R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":1e400,"userId":"u"})",
    };
    for (const char* doc : bad)
        EXPECT_EQ(AuthTokens::fromJson(QJsonDocument::fromJson(doc).object()), std::nullopt) << doc;
    EXPECT_EQ(AuthTokens::fromJson(QJsonValue(QStringLiteral("text"))), std::nullopt);
    const auto extra = AuthTokens::fromJson(
        QJsonDocument::fromJson(
            R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":5,"userId":"u","email":null,"x":[1]})")
            .object());
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->email, std::nullopt);
}

TEST(TokenResponse, DecodesAndConverts)
{
    const auto decoded = TokenResponse::decode(
        R"({"accessToken":"a","accessExpiresIn":3600,"refreshToken":"r","user":{"id":"u","email":"e@x"},"other":1})");
    ASSERT_TRUE(std::holds_alternative<TokenResponse>(decoded));
    const TokenResponse r = std::get<TokenResponse>(decoded);
    EXPECT_EQ(r, (TokenResponse{QStringLiteral("a"),
                                3600,
                                QStringLiteral("r"),
                                {QStringLiteral("u"), QStringLiteral("e@x")}}));
    const AuthTokens t = r.tokens(at(1000));
    EXPECT_EQ(t, (AuthTokens{QStringLiteral("a"), QStringLiteral("r"), at(4600),
                             QStringLiteral("u"), QStringLiteral("e@x")}));
    const auto fraction = TokenResponse::decode(
        R"({"accessToken":"a","accessExpiresIn":0.25,"refreshToken":"r","user":{"id":"u"}})");
    ASSERT_TRUE(std::holds_alternative<TokenResponse>(fraction));
    EXPECT_EQ(std::get<TokenResponse>(fraction).tokens(at(1000)).accessExpiresAt, at(1000.25));
}

TEST(TokenResponse, BadBodiesAreInvalidResponse)
{
    const QByteArray huge = QByteArray(1 << 20, '[');
    const QByteArray bodies[] = {
        "",
        "not json",
        "[]",
        "\"text\"",
        R"({"accessToken":"a","accessExpiresIn":3600,"refreshToken":"r"})",
        R"({"accessToken":"a","accessExpiresIn":3600,"refreshToken":"r","user":{}})",
        R"({"accessToken":"a","accessExpiresIn":3600,"refreshToken":"r","user":"u"})",
        R"({"accessToken":"a","accessExpiresIn":"3600","refreshToken":"r","user":{"id":"u"}})",
        R"({"accessToken":"a","accessExpiresIn":1e999,"refreshToken":"r","user":{"id":"u"}})",
        R"({"accessToken":"a","accessExpiresIn":3600,"refreshToken":"r","user":{"id":5}})",
        R"({"accessToken":"a","accessExpiresIn":3600,"refreshToken":"r","user":{"id":"u","email":false}})",
        R"({"accessToken":null,"accessExpiresIn":3600,"refreshToken":"r","user":{"id":"u"}})",
        huge,
    };
    for (const QByteArray& body : bodies) {
        const auto decoded = TokenResponse::decode(body);
        ASSERT_TRUE(std::holds_alternative<AuthError>(decoded)) << body.left(80).toStdString();
        EXPECT_EQ(std::get<AuthError>(decoded), AuthError::invalidResponse());
    }
    const auto nullEmail = TokenResponse::decode(
        R"({"accessToken":"a","accessExpiresIn":1,"refreshToken":"r","user":{"id":"u","email":null}})");
    ASSERT_TRUE(std::holds_alternative<TokenResponse>(nullEmail));
    EXPECT_EQ(std::get<TokenResponse>(nullEmail).user.email, std::nullopt);
}

TEST(APIErrorBody, Decodes)
{
    EXPECT_EQ(APIErrorBody::decode(R"({"error":"rate_limited","message":"slow down","x":1})"),
              (APIErrorBody{QStringLiteral("rate_limited"), QStringLiteral("slow down")}));
    EXPECT_EQ(APIErrorBody::decode(R"({"error":"e"})"),
              (APIErrorBody{QStringLiteral("e"), std::nullopt}));
    for (const char* bad :
         {"", "<html>", "{}", R"({"error":1})", R"({"error":"e","message":2})", "[]"})
        EXPECT_EQ(APIErrorBody::decode(bad), std::nullopt) << bad;
}

TEST(AuthError, Descriptions)
{
    EXPECT_EQ(AuthError::server(502, QStringLiteral("http")).description(), u"HTTP 502 http");
    EXPECT_EQ(AuthError::noServer().description(), u"no server");
    EXPECT_EQ(AuthError::unauthorized().description(), u"unauthorized");
    EXPECT_EQ(AuthError::invalidResponse().description(), u"invalid response");
    EXPECT_NE(AuthError::server(500, QStringLiteral("a")),
              AuthError::server(500, QStringLiteral("b")));
}
