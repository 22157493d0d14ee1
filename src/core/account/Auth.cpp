/*
 * Covers the client side of a browser sign-in, from the addresses and the PKCE pair to the tokens
 * that come back. baseURL turns the dictation address into an HTTP one, webStartURL adds the
 * provider and the challenge, and parseCallback reads a code or an error out of the returning
 * link. TokenResponse::decode checks a reply and tokens() turns its lifetime into an absolute
 * expiry, which needsRefresh compares with the clock. Malformed input yields an empty optional or
 * an error value, and nothing is remembered between calls.
 */
#include "core/account/Auth.h"

#include "core/account/Epoch2001.h"
#include "core/common/JsonFields.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cmath>
#include <sys/random.h>

// ---- Providers ----

const std::array<AuthProvider, 2>& allAuthProviders()
{
    static constexpr std::array<AuthProvider, 2> all = rawValues<AuthProvider>();
    return all;
}

// ---- Errors ----

QString AuthError::description() const
{
    switch (kind) {
    case Kind::server:
        return QStringLiteral("HTTP %1 %2").arg(status).arg(code);
    case Kind::noServer:
        return QStringLiteral("no server");
    case Kind::unauthorized:
        return QStringLiteral("unauthorized");
    case Kind::invalidResponse:
        return QStringLiteral("invalid response");
    }
    // Reached when kind matches no case; without a default label the compiler can warn about a
    // kind left out above.
    return {};
}

// ---- The browser sign-in ----

namespace AuthAPI {

std::optional<QUrl> baseURL(const QUrl& dictationURL)
{
    if (!dictationURL.isValid() || dictationURL.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = dictationURL.scheme().toLower();
    QUrl base = dictationURL;
    if (scheme == u"wss")
        base.setScheme(QStringLiteral("https"));
    else if (scheme == u"ws")
        base.setScheme(QStringLiteral("http"));
    else
        return std::nullopt;
    // Null strings remove the query and fragment entirely; empty but non-null ones would leave a
    // bare "?" or "#" at the end.
    base.setPath(QString());
    base.setQuery(QString());
    base.setFragment(QString());
    if (!base.isValid())
        return std::nullopt;
    return base;
}

QUrl appendingPath(const QUrl& base, const QString& path)
{
    QUrl url = base;
    // The path is read in encoded form so that escapes already in it survive the round trip. An
    // empty base path first becomes "/", so "auth/web/start" ends up as "/auth/web/start", and
    // "/api" gives "/api/auth/web/start".
    QString joined = base.path(QUrl::FullyEncoded);
    if (!joined.endsWith(u'/'))
        joined += u'/';
    joined += QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    url.setPath(joined, QUrl::TolerantMode);
    return url;
}

QUrl webStartURL(const QUrl& base, AuthProvider provider, const QString& codeChallenge)
{
    // Built by hand so the items keep their order and ":" and "/" of the redirect URI stay
    // as they are, which a query allows.
    const auto item = [](const char* name, const QString& value) {
        // "&", "=" and "+" inside a value are escaped, so joining the items with "&" below cannot
        // split or alter one.
        return QString::fromLatin1(name) + u'=' +
               QString::fromLatin1(QUrl::toPercentEncoding(value, ":/"));
    };
    const QStringList items{item("provider", toRaw(provider)), item("platform", platform),
                            item("code_challenge", codeChallenge),
                            item("redirect_uri", redirectURI)};
    QUrl url = appendingPath(base, QStringLiteral("auth/web/start"));
    url.setQuery(items.join(u'&'), QUrl::TolerantMode);
    return url;
}

namespace {

bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return alpha;
    return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// Characters a URL may hold literally; anything else makes the text no URL at all.
bool isUrlChar(QChar c)
{
    // Only printable ASCII passes, which is what lets percentDecoded narrow a character to one
    // byte without loss. "%" passes too; whether its escape is complete is checked there.
    const char16_t u = c.unicode();
    if (u <= 0x20 || u >= 0x7f)
        return false;
    switch (u) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return false;
    default:
        return true;
    }
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Percent-decodes one query name or value; "+" stays "+". None for a broken escape or
// bytes that are not UTF-8.
std::optional<QString> percentDecoded(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'%') {
            bytes.append(char(c.unicode()));
            continue;
        }
        // Two digits must follow the "%": "%41" decodes to 4 * 16 + 1 = 65, the letter A, while
        // "%4" at the end of the text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const int value = high * 16 + low;
        bytes.append(char(value));
        i += 2;
    }
    QString decoded = QString::fromUtf8(bytes);
    // fromUtf8 replaces malformed bytes instead of failing, so encoding back and comparing is what
    // detects them: "%FF" becomes U+FFFD, whose three bytes differ from the one that came in.
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return decoded;
}

struct QueryItem
{
    QString name;
    std::optional<QString> value; // none: the item has no "=" at all
};

} // namespace

// Takes the link apart by hand and in order, each part being checked before the next is read.
// Whatever does not fit gives the error "failed", so a caller gets either a code or an error text
// and no third outcome.
CallbackResult parseCallback(const QString& rawURL)
{
    const CallbackResult failed = CallbackResult::error(QStringLiteral("failed"));
    for (QChar c : rawURL)
        if (!isUrlChar(c))
            return failed;

    // Scheme.
    const qsizetype colon = rawURL.indexOf(u':');
    // Covers both a missing colon (-1) and an empty scheme (0).
    if (colon <= 0)
        return failed;
    for (qsizetype i = 0; i < colon; ++i)
        if (!isSchemeChar(rawURL[i], i == 0))
            return failed;
    // The scheme is compared without regard to case, unlike the host below.
    if (rawURL.left(colon).toLower() != callbackScheme)
        return failed;

    // Authority: "//" [userinfo "@"] host [":" port]; the host must be "auth" exactly.
    QStringView rest = QStringView(rawURL).mid(colon + 1);
    if (!rest.startsWith(u"//"))
        return failed;
    rest = rest.mid(2);
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?' &&
           rest[authorityEnd] != u'#')
        ++authorityEnd;
    QStringView authority = rest.left(authorityEnd);
    rest = rest.mid(authorityEnd);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    // The port is checked for digits and then dropped, so "auth:80" and even "auth:" count as
    // "auth".
    if (const qsizetype portColon = authority.lastIndexOf(u':'); portColon >= 0) {
        for (QChar c : authority.mid(portColon + 1))
            if (!c.isDigit())
                return failed;
        authority = authority.left(portColon);
    }
    if (authority != u"auth")
        return failed;

    // Query, up to a fragment.
    const qsizetype question = rest.indexOf(u'?');
    if (question < 0)
        return failed;
    QStringView query = rest.mid(question + 1);
    if (const qsizetype hash = query.indexOf(u'#'); hash >= 0)
        query = query.left(hash);
    if (query.isEmpty())
        return failed;

    std::vector<QueryItem> items;
    // The whole query is decoded before any item is looked at, so one broken escape fails the link
    // even when a good code stands before it.
    for (QStringView piece : query.split(u'&')) {
        QueryItem item;
        // Only the first "=" separates, so "code=a=b" has the value "a=b".
        const qsizetype eq = piece.indexOf(u'=');
        const auto name = percentDecoded(eq < 0 ? piece : piece.left(eq));
        if (!name)
            return failed;
        item.name = *name;
        if (eq >= 0) {
            const auto value = percentDecoded(piece.mid(eq + 1));
            if (!value)
                return failed;
            item.value = *value;
        }
        items.push_back(std::move(item));
    }

    // Only the first "code" counts; an empty one falls through to "error".
    for (const QueryItem& item : items) {
        if (item.name != u"code")
            continue;
        if (item.value && !item.value->isEmpty())
            return CallbackResult::code(*item.value);
        // A later "code" is not tried: "code=&code=x&error=denied" gives the error "denied".
        break;
    }
    for (const QueryItem& item : items) {
        // The first "error" item decides. A bare "error" gives "failed", while "error=" passes on
        // its empty text.
        if (item.name == u"error")
            return item.value ? CallbackResult::error(*item.value) : failed;
    }
    return failed;
}

} // namespace AuthAPI

// ---- PKCE ----

PKCE::PKCE(QString verifier_)
    : verifier(std::move(verifier_))
    , challenge(challengeFor(verifier))
{}

bool PKCE::systemRandom(std::span<std::byte> out)
{
    // getrandom() blocks until the kernel pool is seeded and never degrades to a weaker
    // source, which is the guarantee a verifier needs.
    size_t filled = 0;
    // getrandom() may deliver fewer bytes than asked for, so the loop continues from where it
    // stopped, and a call interrupted by a signal is repeated. After a false return the buffer may
    // be partly filled and must not be used.
    while (filled < out.size()) {
        const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += size_t(n);
    }
    return true;
}

// The verifier is 32 random bytes as text: 256 bits at 6 per character make 43 characters, the
// shortest length PKCE allows. A missing or failing source gives none, never a verifier made from
// the zeros the buffer starts with.
std::optional<PKCE> PKCE::generate(const RandomSource& random)
{
    QByteArray bytes(32, '\0');
    if (!random || !random(std::as_writable_bytes(std::span(bytes.data(), size_t(bytes.size())))))
        return std::nullopt;
    return PKCE(base64url(bytes));
}

QString PKCE::challengeFor(const QString& verifier)
{
    // The hash covers the verifier's text, not the random bytes behind it, because the text is
    // what the server receives and hashes to compare.
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString PKCE::base64url(const QByteArray& bytes)
{
    // This alphabet has no "+" or "/", and the "=" padding is left off, so the result goes into a
    // query without escaping.
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// ---- Tokens ----

bool AuthTokens::needsRefresh(const QDateTime& now, double marginSeconds) const
{
    // The margin moves the limit forward, and the limit itself counts: with expiry at 1000 and a
    // margin of 60, the answer is true from 940 on.
    return Epoch2001::secondsSince2001(now) >=
           Epoch2001::secondsSince2001(accessExpiresAt) - marginSeconds;
}

QJsonObject AuthTokens::toJson() const
{
    QJsonObject o{
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("accessExpiresAt"), Epoch2001::secondsSince2001(accessExpiresAt)},
        {QStringLiteral("userId"), userId},
    };
    // An absent email leaves the key out, and fromJson reads it as optional.
    if (email)
        o.insert(QStringLiteral("email"), *email);
    return o;
}

namespace {

// The numbers of the account service are finite (an out-of-range literal parses as infinity).
bool finite(const double& number)
{
    return std::isfinite(number);
}

} // namespace

std::optional<AuthTokens> AuthTokens::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    // The values are given by position, so their order must follow the members of AuthTokens. They
    // mean nothing until ok() has been checked below.
    AuthTokens tokens{
        fields.required<QString>(u"accessToken"),
        fields.required<QString>(u"refreshToken"),
        Epoch2001::fromSecondsSince2001(fields.required<double>(u"accessExpiresAt", finite)),
        fields.required<QString>(u"userId"),
        fields.optional<QString>(u"email"),
    };
    if (!fields.ok())
        return std::nullopt;
    return tokens;
}

std::variant<TokenResponse, AuthError> TokenResponse::decode(const QByteArray& body)
{
    const auto o = Json::parseObject(body);
    if (!o)
        return AuthError::invalidResponse();
    JsonFields fields(*o);
    // The nested object has a reader of its own, so both readers are asked for ok() before the
    // response is used.
    JsonFields user(fields.required<QJsonObject>(u"user"));
    TokenResponse response{
        fields.required<QString>(u"accessToken"),
        fields.required<double>(u"accessExpiresIn", finite),
        fields.required<QString>(u"refreshToken"),
        {user.required<QString>(u"id"), user.optional<QString>(u"email")},
    };
    if (!fields.ok() || !user.ok())
        return AuthError::invalidResponse();
    return response;
}

AuthTokens TokenResponse::tokens(const QDateTime& now) const
{
    // The reply carries a lifetime, so now should be close to its arrival: 1000 plus 3600 seconds
    // gives an expiry of 4600.
    return AuthTokens{
        accessToken,
        refreshToken,
        Epoch2001::fromSecondsSince2001(Epoch2001::secondsSince2001(now) + accessExpiresIn),
        user.id,
        user.email,
    };
}

std::optional<APIErrorBody> APIErrorBody::decode(const QByteArray& body)
{
    const auto o = Json::parseObject(body);
    if (!o)
        return std::nullopt;
    JsonFields fields(*o);
    // Only "error" is required; a body without "message" still decodes.
    APIErrorBody error{fields.required<QString>(u"error"), fields.optional<QString>(u"message")};
    if (!fields.ok())
        return std::nullopt;
    return error;
}
