#pragma once
// Turns the microphone into the protocol stream. The input's capture thread only copies
// each buffer and hands it to the audio queue, a thread named "dev.ombrix.audio", where it
// is converted, metered and cut into 3200-byte frames (CapturePipeline). Frames go to
// onChunk on the audio queue; levels go to onLevel on the thread that made the capture,
// at most 30 a second. start() and stop() are called on that thread too.
#include "platform/AudioDevices.h"
#include "platform/AudioInput.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class CapturePipeline;

class AudioCapture
{
public:
    enum class CaptureError {
        noInput,   // no usable input device
        converter, // no conversion from the input's format
    };
    // A failure of the audio stack itself, with its own description.
    struct EngineError
    {
        QString message;
        bool operator==(const EngineError&) const = default;
    };
    using StartError = std::variant<CaptureError, EngineError>;
    static QString description(CaptureError error);
    static QString description(const StartError& error);

    using ChunkHandler = std::function<void(const QByteArray&)>;
    using LevelHandler = std::function<void(float)>;

    AudioCapture(AudioDevices& devices, AudioInput& input);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // Read at each delivery, so a change applies from the next frame or level on.
    void setOnChunk(ChunkHandler handler);
    void setOnLevel(LevelHandler handler);

    // Begins capturing from the chosen microphone (Settings.inputDeviceUID), or from the
    // system default when none is chosen or the chosen one is not there. Nothing on
    // success, and also when already running; after an error nothing runs.
    std::optional<StartError> start();
    // Ends capturing. Returns once the last frame, a short one, has been delivered.
    void stop();
    bool isRunning() const { return m_running; }

    // The input device a start would use now: its server name, or empty for the input's
    // own default when there is no default device either.
    QString selectDevice();

private:
    void onQueue(std::function<void()> work); // runs `work` on the audio queue and waits

    AudioDevices& m_devices;
    AudioInput& m_input;
    QThread m_queueThread;
    std::unique_ptr<QObject> m_queue;            // lives on the audio queue
    std::unique_ptr<CapturePipeline> m_pipeline; // touched only on the audio queue
    QObject m_owner;                             // lives on the owner's thread, for levels
    mutable QMutex m_handlerMutex;               // guards the two handlers only
    ChunkHandler m_onChunk;
    LevelHandler m_onLevel;
    bool m_running = false;
};
