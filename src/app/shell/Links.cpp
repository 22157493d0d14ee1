/*
 * Builds the web and mail links the interface offers, and the version text. The shorter overloads
 * fill in the running application's language, subject and version, then pass them to the fuller
 * ones, whose results depend only on their arguments and the constants.
 */
#include "app/shell/Links.h"

#include "app/shell/StringsBundle.h"

namespace Links {

QUrl page(const QString& name, bool korean)
{
    // For "terms" the path after the root is "terms.html" in Korean and "en/terms.html" otherwise.
    return QUrl(QString::fromLatin1(siteRoot) + (korean ? QString() : QStringLiteral("en/")) +
                name + QStringLiteral(".html"));
}

QUrl page(const QString& name)
{
    return page(name, appIsKorean());
}

QUrl contact(const QString& subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(contactAddress));
    // Fully encoded, so that "&", "=", "+" or "#" in the text stay part of the subject.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)),
                 QUrl::StrictMode);
    return url;
}

QUrl contact()
{
    return contact(localized("link.contactSubject", version()));
}

QString version(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    // An empty string counts as unknown too: "1.2" with an empty build gives "1.2 (?)".
    const auto part = [](const std::optional<QString>& s) {
        return s && !s->isEmpty() ? *s : QStringLiteral("?");
    };
    return part(shortVersion) + QStringLiteral(" (") + part(build) + u')';
}

QString version()
{
    return version(QStringLiteral(OMBRIX_VERSION), QStringLiteral(OMBRIX_BUILD_NUMBER));
}

} // namespace Links
