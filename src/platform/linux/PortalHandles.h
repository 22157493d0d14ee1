#pragma once
// The handle tokens this process asks the desktop portal with. The portal puts a request's
// object at a path made of the caller's bus name and the token, so two requests under way
// with one token share one object, and each listener takes the other's answer for its own.
// Every request token the process asks with is therefore its own, across all of its portal
// clients and all of their instances.
#include <QString>

class QDBusConnection;

namespace PortalHandles {

// A request token not used before in this process: "ombrix_<n>".
QString requestToken();

// A session token not used before in this process, after `prefix`: "<prefix><n>". For the
// sessions whose name the desktop does not show (the shortcuts' session keeps its fixed one).
QString sessionToken(const QString& prefix);

// Where the portal answers the request asked with `token` on `bus`.
QString requestPath(const QDBusConnection& bus, const QString& token);

} // namespace PortalHandles
