#pragma once
// Application names from the desktop entries: the entry "<id>.desktop", its localised Name,
// else the id itself when the entry has no name. Looked up afresh on every call.
#include "platform/AppNames.h"
#include "platform/linux/DesktopEntries.h"

class DesktopAppNames : public AppNames
{
public:
    explicit DesktopAppNames(DesktopEntries entries = DesktopEntries());

    std::optional<QString> displayName(const QString& bundleID) override;

private:
    DesktopEntries m_entries;
};
