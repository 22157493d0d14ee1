/*
 * Turns an application id into a display name through one lookup in its own index of desktop
 * entries.
 */
#include "platform/linux/DesktopAppNames.h"

DesktopAppNames::DesktopAppNames(DesktopEntries entries)
    : m_entries(std::move(entries))
{}

std::optional<QString> DesktopAppNames::displayName(const QString& bundleID)
{
    // An empty id would look up ".desktop".
    if (bundleID.isEmpty())
        return std::nullopt;
    const std::optional<DesktopEntries::Entry> entry =
        m_entries.byId(bundleID + QStringLiteral(".desktop"));
    if (!entry)
        return std::nullopt;
    return entry->name.isEmpty() ? bundleID : entry->name;
}
