#pragma once
// The application's token manager, built the same way for the tray application and the
// WAV-file test mode, and the delegate's account port over it.
#include "app/dictation/DelegatePorts.h"
#include "core/account/AuthManager.h"
#include "platform/SecretStore.h"

#include <QUrl>

#include <memory>
#include <optional>

// The account API base of the dictation server in effect now; read afresh on every call, so
// a changed server setting counts from the next request.
std::optional<QUrl> accountAPIBase();

// A manager over the keyring item of the default server or of a custom one (chosen by the
// caller once per launch), the network transport and the system clock.
std::unique_ptr<AuthManager> makeAuthManager(bool usesDefaultServer,
                                             std::shared_ptr<SecretStore> secrets);

// What the delegate asks of the account, answered by the manager.
class AuthManagerPort final : public AccountControl
{
public:
    explicit AuthManagerPort(std::unique_ptr<AuthManager> manager);

    AuthManager& manager() { return *m_manager; }

    QFuture<std::optional<QString>> validAccessToken() override;
    // The result and any failure are dropped; the tokens held afterwards tell.
    QFuture<void> refresh() override;
    QFuture<std::optional<QString>> signedInEmail() override;

private:
    std::unique_ptr<AuthManager> m_manager;
};
