/*
 * Reads the sound server's inputs afresh on each call and finds the default by its name.
 */
#include "app/dictation/InputDevices.h"

namespace InputDevices {

std::vector<InputDevice> all(AudioDevices& devices)
{
    std::vector<InputDevice> result;
    for (const AudioDevice& d : devices.inputs())
        result.push_back(InputDevice{d.index, d.name, d.description});
    return result;
}

std::optional<InputDevice> systemDefault(AudioDevices& devices)
{
    const auto name = devices.defaultInput();
    if (!name)
        return std::nullopt;
    // The temporary list lives as long as the loop, so the match can be moved out.
    for (InputDevice& d : all(devices))
        if (d.uid == *name)
            return std::move(d);
    return std::nullopt;
}

} // namespace InputDevices
