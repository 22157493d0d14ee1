#pragma once
// The token manager behind the flow's account port.
#include "app/dictation/AccountPort.h"
#include "core/account/AuthManager.h"

#include <memory>

class AuthManagerAdapter final : public AccountPort
{
public:
    explicit AuthManagerAdapter(std::unique_ptr<AuthManager> manager);

    AuthManager* manager() override { return m_manager.get(); }

    QFuture<std::optional<QString>> validAccessToken() override;
    // The result and any failure are dropped; the tokens held afterwards tell.
    QFuture<void> refresh() override;
    QFuture<std::optional<QString>> signedInEmail() override;

private:
    std::unique_ptr<AuthManager> m_manager;
};
