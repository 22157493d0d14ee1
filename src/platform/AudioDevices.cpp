/*
 * Translates between a device's attachment and its bus text by searching one shared table, so the
 * two directions cannot drift apart.
 */
#include "platform/AudioDevices.h"

#include <array>
#include <utility>

namespace {
// No row for unknown: both lookups fall through to it, as does "USB", since the match is
// case-sensitive.
constexpr std::array<std::pair<AudioTransport, const char*>, 4> transportNames{{
    {AudioTransport::usb, "usb"},
    {AudioTransport::bluetooth, "bluetooth"},
    {AudioTransport::pci, "pci"},
    {AudioTransport::firewire, "firewire"},
}};
} // namespace

namespace AudioTransports {

QString toRaw(AudioTransport transport)
{
    for (const auto& [value, raw] : transportNames)
        if (value == transport)
            return QString::fromLatin1(raw);
    return QStringLiteral("unknown");
}

AudioTransport fromRaw(const QString& raw)
{
    for (const auto& [value, name] : transportNames)
        if (raw == QLatin1String(name))
            return value;
    return AudioTransport::unknown;
}

} // namespace AudioTransports
