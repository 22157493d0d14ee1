#pragma once
// Starting the application when the user logs in.
#include <QString>

#include <optional>

class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // Registers (true) or unregisters (false) the application as a login item. Nothing means
    // success; otherwise the reason it failed.
    virtual std::optional<QString> setRegistered(bool registered) = 0;
};
