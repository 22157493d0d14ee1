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
