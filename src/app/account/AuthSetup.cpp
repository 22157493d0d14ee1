/*
 * Ties account requests to the server in effect when the manager was made. makeAuthManager()
 * records that server's origin, and the other two functions compare the current setting with it
 * under one lock.
 */
#include "app/account/AuthSetup.h"

#include <QMutex>

#include "core/common/Log.h"
#include "core/common/RedactedUrl.h"
#include "core/settings/Settings.h"
#include "platform/KeychainTokenStore.h"

namespace {

QMutex pinLock; // the base is read on the manager's thread and on the GUI thread
std::optional<QUrl> pinnedOrigin;

} // namespace

std::optional<QUrl> accountAPIBase()
{
    const std::optional<QUrl> now = AuthAPI::baseURL(Settings::serverURL.get());
    QMutexLocker locker(&pinLock);
    // Refused only when both origins are known and differ; a new path on the same host passes.
    if (now && pinnedOrigin && !sameOrigin(*now, *pinnedOrigin)) {
        qCWarning(logApp).noquote() << "the server changed since launch; no account request goes to"
                                    << redactedUrl(*now) << "until the next launch";
        return std::nullopt;
    }
    return now;
}

bool serverChangedSinceLaunch()
{
    const std::optional<QUrl> now = AuthAPI::baseURL(Settings::serverURL.get());
    QMutexLocker locker(&pinLock);
    return now && pinnedOrigin && !sameOrigin(*now, *pinnedOrigin);
}

std::unique_ptr<AuthManager> makeAuthManager(bool usesDefaultServer,
                                             std::shared_ptr<SecretStore> secrets)
{
    {
        // The inner scope releases the lock before the store and manager are built.
        QMutexLocker locker(&pinLock);
        pinnedOrigin = AuthAPI::baseURL(Settings::serverURL.get());
    }
    auto store =
        std::make_shared<KeychainTokenStore>(KeychainTokenStore::serviceFor(usesDefaultServer),
                                             KeychainTokenStore::tokensAccount, std::move(secrets));
    // The function itself is handed over, not its present result, so the manager can ask for the
    // base anew and notice a changed server.
    return std::make_unique<AuthManager>(accountAPIBase, std::move(store),
                                         std::make_unique<NetworkAccessTransport>());
}
