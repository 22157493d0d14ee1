#pragma once
// A capture stream from one input device of the sound server, named by the device's
// server name. The stream delivers raw interleaved buffers on a capture thread of its
// own; each buffer is a copy the receiver owns, so nothing the audio stack reuses ever
// leaves that thread.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

enum class SampleFormat { uint8, int16, int32, float32 };

struct AudioFormat
{
    int sampleRate = 0;
    int channels = 0;
    SampleFormat sampleFormat = SampleFormat::float32;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool operator==(const AudioFormat&) const = default;
};

class AudioInput
{
public:
    using DataHandler = std::function<void(QByteArray)>;

    virtual ~AudioInput() = default;

    // The format the device reports as its own; an empty name means the input's default
    // device. Nothing when there is no such device and no default either.
    virtual std::optional<AudioFormat> deviceFormat(const QString& device) = 0;

    // Starts capturing from the device in exactly `format`. `onData` receives every
    // buffer, in order, on the capture thread. Nothing on success, else the audio stack's
    // description of the failure; after a failure nothing runs.
    virtual std::optional<QString> start(const QString& device, const AudioFormat& format,
                                         DataHandler onData) = 0;

    // Stops capturing. When it returns, the bytes already captured have been handed to
    // `onData` and it is not called again. Does nothing when not capturing.
    virtual void stop() = 0;
};
