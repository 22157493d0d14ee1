#pragma once
// The token set kept in the keyring as one item holding its JSON, so a sign-in survives
// restarts. Tokens of the default server and of a custom one live in separate items.
#include "core/account/TokenStore.h"
#include "platform/SecretStore.h"

#include <memory>

class KeychainTokenStore final : public TokenStore
{
public:
    static inline const QString defaultService = QStringLiteral("dev.ombrix.mac.auth");
    static inline const QString customServerService = QStringLiteral("dev.ombrix.mac.auth.dev");
    static inline const QString tokensAccount = QStringLiteral("tokens");

    // The item's service for the server in effect at launch.
    static QString serviceFor(bool usesDefaultServer)
    {
        return usesDefaultServer ? defaultService : customServerService;
    }

    KeychainTokenStore(QString service, QString account, std::shared_ptr<SecretStore> secrets);

    // None for a missing item, an unusable keyring or data that is no token set; such an
    // item is left as it is (the next save replaces it).
    std::optional<AuthTokens> load() override;
    // A failure is logged and the previous item (or none) stays.
    bool save(const AuthTokens& tokens) override;
    void clear() override;

private:
    const QString m_service;
    const QString m_account;
    std::shared_ptr<SecretStore> m_secrets;
};
