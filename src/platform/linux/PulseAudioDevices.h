#pragma once
// Capture devices of the PulseAudio server, read on every call so that a device plugged
// in or out shows at once. Safe to call from any thread.
#include "platform/AudioDevices.h"
#include "platform/linux/PulseConnection.h"

#include <QMutex>

class PulseAudioDevices : public AudioDevices
{
public:
    explicit PulseAudioDevices(QByteArray server = {});

    std::vector<AudioDevice> inputs() override;
    std::optional<QString> defaultInput() override;

private:
    QMutex m_mutex;
    PulseConnection m_connection;
};
