#include "app/shell/UrlRouter.h"

#include "core/common/Log.h"

#include <QUrl>

void UrlRouter::add(const QString& host, Route route)
{
    m_routes.insert(host, std::move(route));
}

bool UrlRouter::isLink(const QString& argument)
{
    const QString prefix = QLatin1String(scheme) + QStringLiteral("://");
    return argument.startsWith(prefix, Qt::CaseInsensitive);
}

bool UrlRouter::open(const QString& rawURL) const
{
    if (!isLink(rawURL))
        return false;
    // The host as written, up to the first "/", "?" or "#": QUrl would lower-case it.
    const qsizetype start = qstrlen(scheme) + 3;
    qsizetype end = start;
    while (end < rawURL.size() && rawURL[end] != u'/' && rawURL[end] != u'?' && rawURL[end] != u'#')
        ++end;
    const auto it = m_routes.find(rawURL.mid(start, end - start));
    if (it == m_routes.end()) {
        // Only the scheme and host: the rest may carry a code.
        qCInfo(logApp).noquote() << QStringLiteral("처리할 수 없는 링크입니다: %1://%2")
                                        .arg(QLatin1String(scheme), rawURL.mid(start, end - start));
        return false;
    }
    it.value()(rawURL);
    return true;
}

void UrlRouter::openAll(const QStringList& arguments) const
{
    for (const QString& argument : arguments)
        if (isLink(argument))
            open(argument);
}
