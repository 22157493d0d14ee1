/*
 * Takes a URL's user information out of the URL itself and out of text that quotes it.
 */
#include "core/common/RedactedUrl.h"

QString redactedUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo).toString();
}

QString redactedText(QString text, const QUrl& url)
{
    if (url.userInfo().isEmpty())
        return text;
    const QString clean = redactedUrl(url);
    // Whole URLs go first: with the password already replaced by ***, they would no longer match.
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded})
        text.replace(url.toString(format), clean);
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded}) {
        // An empty search text would match at every position, so it is skipped.
        const QString info = url.userInfo(format);
        if (!info.isEmpty())
            text.replace(info + u'@', QString());
    }
    // A password may also be quoted on its own, in any spelling.
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded, QUrl::FullyDecoded}) {
        const QString password = url.password(format);
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
    }
    return text;
}
