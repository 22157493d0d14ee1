#pragma once
// Starting the application when the user logs in.
#include <QString>

#include <optional>

class LoginItem
{
public:
    // What the login-item service says of the application.
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItem() = default;

    virtual Status status() = 0;

    // Registers (true) or unregisters (false) the application as a login item. Nothing means
    // success; otherwise the reason it failed.
    virtual std::optional<QString> setRegistered(bool registered) = 0;
};
