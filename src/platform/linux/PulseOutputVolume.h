#pragma once
// Output volume over PulseAudio: the default sink, and a sink's volume read and set by
// the sink's name. A volume is the loudest channel relative to the normal volume
// (PA_VOLUME_NORM is 1), the scale the desktop's volume controls show.
#include "platform/OutputVolume.h"
#include "platform/linux/PulseConnection.h"

#include <QMutex>

class PulseOutputVolume : public OutputVolume
{
public:
    explicit PulseOutputVolume(QByteArray server = {});

    std::optional<QString> defaultOutput() override;
    std::optional<float> volume(const QString& output) override;
    bool isSettable(const QString& output) override;
    bool setVolume(const QString& output, float volume) override;

private:
    QMutex m_mutex;
    PulseConnection m_connection;
};
