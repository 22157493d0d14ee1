#pragma once
// The signed-in account's tokens, as far as a recording needs them. The futures are
// fulfilled on any thread; the caller continues on its own.
#include <QFuture>
#include <QString>

#include <optional>

class AuthManager;

class AccountPort
{
public:
    virtual ~AccountPort() = default;

    // A token fit to send (refreshed when close to its expiry); none when signed out.
    virtual QFuture<std::optional<QString>> validAccessToken() = 0;
    // One refresh; its outcome shows in signedInEmail() afterwards.
    virtual QFuture<void> refresh() = 0;
    // The e-mail address of the tokens held, "" without one; none when signed out.
    virtual QFuture<std::optional<QString>> signedInEmail() = 0;
    // The token manager behind the port, for sign-in, sign-out, deletion and usage; null
    // where there is none (the account actions then stay unset).
    virtual AuthManager* manager() { return nullptr; }
};
