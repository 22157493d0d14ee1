#pragma once
// The vocabulary of signing in and of the account service: providers, the browser sign-in
// constants, the API base derived from the dictation URL, the callback reader, PKCE, the
// token set with its stored JSON form, the service's token and error bodies, and the error
// of every account operation. Everything here is a value or a pure function.
#include "core/common/RawText.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <variant>

// ---- Providers ----

enum class AuthProvider { apple, google };
template <>
inline constexpr auto rawTexts<AuthProvider> = std::to_array<RawText<AuthProvider>>({
    {AuthProvider::apple, "apple"},
    {AuthProvider::google, "google"},
});
// Every provider, in the order the sign-in buttons show them.
const std::array<AuthProvider, 2>& allAuthProviders();

// ---- Errors ----

// The error of every account operation. Failures below HTTP (no connection, time-out, TLS)
// are not wrapped in it: they travel as TransportError (core/HTTPTransport.h).
struct AuthError
{
    enum class Kind { server, noServer, unauthorized, invalidResponse };

    Kind kind = Kind::invalidResponse;
    int status = 0; // server only
    QString code;   // server only

    static AuthError server(int status, QString code)
    {
        return {Kind::server, status, std::move(code)};
    }
    static AuthError noServer() { return {Kind::noServer, 0, {}}; }
    static AuthError unauthorized() { return {Kind::unauthorized, 0, {}}; }
    static AuthError invalidResponse() { return {Kind::invalidResponse, 0, {}}; }

    // "HTTP 502 http", "no server", "unauthorized", "invalid response".
    QString description() const;

    bool operator==(const AuthError&) const = default;
};

// ---- The browser sign-in ----

namespace AuthAPI {

inline const QString platform = QStringLiteral("macos");
inline const QString callbackScheme = QStringLiteral("parlora");
inline const QString redirectURI = QStringLiteral("parlora://auth");

// Exactly one of a code or an error reason.
struct CallbackResult
{
    enum class Kind { code, error };
    Kind kind = Kind::error;
    QString text;

    static CallbackResult code(QString value) { return {Kind::code, std::move(value)}; }
    static CallbackResult error(QString reason) { return {Kind::error, std::move(reason)}; }

    bool operator==(const CallbackResult&) const = default;
};

// The account API's base for a dictation WebSocket URL: "wss" gives "https", "ws" gives
// "http" (scheme compared without case), with the path emptied and query and fragment
// dropped; user, password, host and port stay. None for any other scheme, no scheme or a
// URL that does not parse.
std::optional<QUrl> baseURL(const QUrl& dictationURL);

// The base with a relative path appended as path components ("auth/exchange" on a base
// with an empty path gives "/auth/exchange").
QUrl appendingPath(const QUrl& base, const QString& path);

// The page the browser opens to start signing in: "auth/web/start" with the query items
// provider, platform, code_challenge and redirect_uri, in that order.
QUrl webStartURL(const QUrl& base, AuthProvider provider, const QString& codeChallenge);

// Reads the URL the browser returned on, from its raw text: the host is compared exactly
// and an item without a value ("?error") differs from an empty one ("?error="), which a
// parsed QUrl cannot tell. Anything that is not a well-formed "parlora://auth" callback
// gives the error "failed".
CallbackResult parseCallback(const QString& rawURL);

} // namespace AuthAPI

// ---- PKCE (RFC 7636, S256) ----

struct PKCE
{
    QString verifier;
    QString challenge;

    explicit PKCE(QString verifier);

    // Fills the span with cryptographically secure bytes; false when it cannot.
    using RandomSource = std::function<bool(std::span<std::byte>)>;
    static bool systemRandom(std::span<std::byte> out);

    // A fresh pair from 32 secure random bytes; none when the source fails, since there is
    // no weaker fallback and sign-in must not start.
    static std::optional<PKCE> generate(const RandomSource& random = systemRandom);

    // base64url of the SHA-256 digest of the verifier's UTF-8 bytes.
    static QString challengeFor(const QString& verifier);
    // RFC 4648 section 5 without padding.
    static QString base64url(const QByteArray& bytes);

    bool operator==(const PKCE&) const = default;
};

// ---- Tokens ----

struct AuthTokens
{
    QString accessToken;
    QString refreshToken;
    QDateTime accessExpiresAt;
    QString userId;
    std::optional<QString> email;

    // True from accessExpiresAt minus margin on, the boundary instant included.
    bool needsRefresh(const QDateTime& now, double marginSeconds) const;

    // The stored form: "accessToken", "refreshToken", "accessExpiresAt" (seconds since
    // 2001), "userId" and "email" (left out when there is none).
    QJsonObject toJson() const;
    // None unless every required member is there with its JSON type; "email" may be
    // absent or null; other members are ignored.
    static std::optional<AuthTokens> fromJson(const QJsonValue& value);

    bool operator==(const AuthTokens&) const = default;
};

// The body of a successful code exchange or refresh.
struct TokenResponse
{
    struct User
    {
        QString id;
        std::optional<QString> email;
        bool operator==(const User&) const = default;
    };

    QString accessToken;
    double accessExpiresIn = 0;
    QString refreshToken;
    User user;

    // Any failure (not JSON, a required member missing or of the wrong type) is
    // invalidResponse.
    static std::variant<TokenResponse, AuthError> decode(const QByteArray& body);

    AuthTokens tokens(const QDateTime& now) const;

    bool operator==(const TokenResponse&) const = default;
};

// The body of a failed account request.
struct APIErrorBody
{
    QString error;
    std::optional<QString> message;

    static std::optional<APIErrorBody> decode(const QByteArray& body);

    bool operator==(const APIErrorBody&) const = default;
};
