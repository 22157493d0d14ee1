#pragma once
// The display name of an installed application, found by its bundle identifier (on Linux
// its desktop-entry id without ".desktop").
#include <QString>

#include <optional>

class AppNames
{
public:
    virtual ~AppNames() = default;
    // None when no installed application has that identifier.
    virtual std::optional<QString> displayName(const QString& bundleID) = 0;
};
