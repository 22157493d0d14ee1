#pragma once
// An AudioInput for tests that plays what the test feeds it. Each device reports a format;
// formats the test marks as refused fail at start, as a device does that lists a format
// it cannot deliver. Every start and stop is recorded.
#include "platform/AudioInput.h"

#include <QMap>
#include <QMutex>

#include <vector>

class ScriptedAudioInput : public AudioInput
{
public:
    struct Start
    {
        QString device;
        AudioFormat format;
    };

    QMap<QString, AudioFormat> formats; // by device name; "" is the input's own default
    std::vector<SampleFormat> refused;  // sample formats start() fails with
    std::optional<QString> failure;     // when set, every start fails with it
    std::vector<Start> starts;
    int stops = 0;

    std::optional<AudioFormat> deviceFormat(const QString& device) override
    {
        if (!formats.contains(device))
            return std::nullopt;
        return formats.value(device);
    }

    std::optional<QString> start(const QString& device, const AudioFormat& format,
                                 DataHandler onData) override
    {
        starts.push_back({device, format});
        if (failure)
            return failure;
        for (SampleFormat f : refused)
            if (f == format.sampleFormat)
                return QStringLiteral("the audio input does not deliver the requested format");
        QMutexLocker lock(&m_mutex);
        m_handler = std::move(onData);
        return std::nullopt;
    }

    void stop() override
    {
        QMutexLocker lock(&m_mutex);
        if (m_handler)
            ++stops;
        m_handler = nullptr;
    }

    bool running() const
    {
        QMutexLocker lock(&m_mutex);
        return bool(m_handler);
    }

    // Hands `bytes` to the capture as one captured buffer; ignored while stopped.
    void feed(const QByteArray& bytes)
    {
        QMutexLocker lock(&m_mutex);
        if (m_handler)
            m_handler(bytes);
    }

private:
    mutable QMutex m_mutex;
    DataHandler m_handler;
};
