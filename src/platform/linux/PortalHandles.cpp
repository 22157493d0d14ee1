/*
 * Numbers request and session tokens from one shared atomic counter, and derives a request's
 * object path from the connection's unique name.
 */
#include "platform/linux/PortalHandles.h"

#include <QDBusConnection>

#include <atomic>

namespace {
std::atomic<quint64> issued{0};
} // namespace

namespace PortalHandles {

QString requestToken()
{
    return QStringLiteral("ombrix_%1").arg(++issued);
}

QString sessionToken(const QString& prefix)
{
    return prefix + QString::number(++issued);
}

QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // The unique name loses its leading colon, then its dots: ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace PortalHandles
