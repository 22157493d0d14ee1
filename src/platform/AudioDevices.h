#pragma once
// Audio devices of the sound server: the capture devices a user can record from, the
// default one, and how each is attached. A device's persistent identity is its server
// name; its index is valid only while the server runs.
#include <QString>

#include <optional>
#include <vector>

// How a device is attached to the machine.
enum class AudioTransport { unknown, usb, bluetooth, pci, firewire };

namespace AudioTransports {
QString toRaw(AudioTransport transport);
// The transport for a raw bus text; anything unknown (or none, as for virtual devices)
// reads as unknown.
AudioTransport fromRaw(const QString& raw);
} // namespace AudioTransports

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
