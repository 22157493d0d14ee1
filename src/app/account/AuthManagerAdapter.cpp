/*
 * Forwards the flow's account requests to the token manager it owns, reducing the answers to what
 * the port needs.
 */
#include "app/account/AuthManagerAdapter.h"

AuthManagerAdapter::AuthManagerAdapter(std::unique_ptr<AuthManager> manager)
    : m_manager(std::move(manager))
{}

QFuture<std::optional<QString>> AuthManagerAdapter::validAccessToken()
{
    return m_manager->validAccessToken();
}

QFuture<void> AuthManagerAdapter::refresh()
{
    return m_manager->refresh().then([](const AuthManager::RefreshResult&) {});
}

QFuture<std::optional<QString>> AuthManagerAdapter::signedInEmail()
{
    return m_manager->tokens().then([](const std::optional<AuthTokens>& tokens) {
        // No tokens means signed out; tokens without an address give "", which still counts as
        // signed in.
        if (!tokens)
            return std::optional<QString>();
        return std::optional<QString>(tokens->email.value_or(QString()));
    });
}
