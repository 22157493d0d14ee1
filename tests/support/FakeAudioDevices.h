#pragma once
// An in-memory AudioDevices for tests: a list of inputs and a default name, set directly.
#include "platform/AudioDevices.h"

class FakeAudioDevices : public AudioDevices
{
public:
    std::vector<AudioDevice> devices;
    std::optional<QString> defaultName;

    std::vector<AudioDevice> inputs() override { return devices; }
    std::optional<QString> defaultInput() override { return defaultName; }
};
