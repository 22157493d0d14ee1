#pragma once
// Audio devices of the sound server: the capture devices a user can record from, the
// default one, and how each is attached. A device's persistent identity is its server
// name; its index is valid only while the server runs.
#include "core/common/RawText.h"

#include <QString>

#include <optional>
#include <vector>

// How a device is attached to the machine: the raw texts are the sound server's bus names.
// A bus text not in the table (or none, as for virtual devices) reads as unknown:
// fromRaw<AudioTransport>(bus).value_or(AudioTransport::unknown).
enum class AudioTransport { unknown, usb, bluetooth, pci, firewire };
template <>
inline constexpr auto rawTexts<AudioTransport> = std::to_array<RawText<AudioTransport>>({
    {AudioTransport::unknown, "unknown"},
    {AudioTransport::usb, "usb"},
    {AudioTransport::bluetooth, "bluetooth"},
    {AudioTransport::pci, "pci"},
    {AudioTransport::firewire, "firewire"},
});

struct AudioDevice
{
    quint32 index = 0;   // the server's object index, valid for this server run only
    QString name;        // persistent identifier, what the chosen microphone is stored as
    QString description; // display name
    AudioTransport transport = AudioTransport::unknown;

    bool operator==(const AudioDevice&) const = default;
};

class AudioDevices
{
public:
    virtual ~AudioDevices() = default;

    // Capture devices in the server's order. Monitors of outputs never appear: they
    // record what the machine plays, not a microphone. Empty when the list cannot be
    // read (no sound server).
    virtual std::vector<AudioDevice> inputs() = 0;

    // Name of the server's default capture device; nothing when there is none or it
    // cannot be read.
    virtual std::optional<QString> defaultInput() = 0;
};
