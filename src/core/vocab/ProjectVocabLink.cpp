#include "core/vocab/ProjectVocabLink.h"

#include <QUrlQuery>

namespace ProjectVocabLink {

namespace {

// The URL of a text that parses strictly and has a scheme, or none.
std::optional<QUrl> parsed(const QString& rawURL)
{
    const QUrl url(rawURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// The host as written: the authority after "//", without user information and port.
QStringView writtenHost(QStringView rawURL)
{
    const qsizetype colon = rawURL.indexOf(u':');
    QStringView rest = rawURL.mid(colon + 1);
    if (!rest.startsWith(u"//"))
        return {};
    rest = rest.mid(2);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#')
        ++end;
    QStringView authority = rest.left(end);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0)
        authority = authority.left(port);
    return authority;
}

} // namespace

QUrl url(const std::optional<QString>& path)
{
    QUrl link;
    link.setScheme(scheme);
    link.setHost(host);
    if (path) {
        // Everything but the unreserved characters and "/" is escaped, so "&", "=", "#",
        // "+" and "%" in a folder's name come back as they were.
        const QByteArray value = QUrl::toPercentEncoding(*path, QByteArrayLiteral("/"));
        link.setQuery(QStringLiteral("path=") + QString::fromLatin1(value), QUrl::StrictMode);
    }
    return link;
}

bool isLink(const QString& rawURL)
{
    const std::optional<QUrl> url = parsed(rawURL);
    if (!url)
        return false;
    return rawURL.startsWith(scheme + u':') && writtenHost(rawURL) == host;
}

std::optional<QString> path(const QString& rawURL)
{
    const std::optional<QUrl> url = parsed(rawURL);
    if (!url || !url->hasQuery())
        return std::nullopt;
    const QUrlQuery query(url->query(QUrl::FullyEncoded));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (QUrl::fromPercentEncoding(name.toLatin1()) != u"path")
            continue;
        const QString decoded = QUrl::fromPercentEncoding(value.toLatin1());
        if (!decoded.startsWith(u'/'))
            return std::nullopt;
        return decoded;
    }
    return std::nullopt;
}

} // namespace ProjectVocabLink
