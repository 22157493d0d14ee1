#include "app/account/AuthSetup.h"

#include "core/settings/Settings.h"
#include "platform/KeychainTokenStore.h"

std::optional<QUrl> accountAPIBase()
{
    return AuthAPI::baseURL(Settings::serverURL.get());
}

std::unique_ptr<AuthManager> makeAuthManager(bool usesDefaultServer,
                                             std::shared_ptr<SecretStore> secrets)
{
    auto store =
        std::make_shared<KeychainTokenStore>(KeychainTokenStore::serviceFor(usesDefaultServer),
                                             KeychainTokenStore::tokensAccount, std::move(secrets));
    return std::make_unique<AuthManager>(accountAPIBase, std::move(store),
                                         std::make_unique<NetworkAccessTransport>());
}

AuthManagerPort::AuthManagerPort(std::unique_ptr<AuthManager> manager)
    : m_manager(std::move(manager))
{}

QFuture<std::optional<QString>> AuthManagerPort::validAccessToken()
{
    return m_manager->validAccessToken();
}

QFuture<void> AuthManagerPort::refresh()
{
    return m_manager->refresh().then([](const AuthManager::RefreshResult&) {});
}

QFuture<std::optional<QString>> AuthManagerPort::signedInEmail()
{
    return m_manager->tokens().then([](const std::optional<AuthTokens>& tokens) {
        if (!tokens)
            return std::optional<QString>();
        return std::optional<QString>(tokens->email.value_or(QString()));
    });
}
