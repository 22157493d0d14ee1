#pragma once
// The audio input devices a user can record from, and the system's default among them.
#include "platform/AudioDevices.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

struct InputDevice
{
    quint32 id = 0; // the sound server's device index, valid while the server runs
    QString uid;    // persistent identifier (the server's name), stored as the chosen microphone
    QString name;   // display name

    bool operator==(const InputDevice&) const = default;
};

inline size_t qHash(const InputDevice& device, size_t seed = 0)
{
    return qHashMulti(seed, device.id, device.uid, device.name);
}

namespace InputDevices {

// The input devices in the server's order; empty when they cannot be listed.
std::vector<InputDevice> all(AudioDevices& devices);

// The entry of all() that is the server's default input; nothing when there is no
// default input, it cannot be read, or it is not among the inputs (a monitor).
std::optional<InputDevice> systemDefault(AudioDevices& devices);

} // namespace InputDevices
