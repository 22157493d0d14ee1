#pragma once
// The microphone as the dictation flow sees it: converted to 16 kHz mono 16-bit chunks of
// 3200 bytes. Called on the GUI thread unless a comment says otherwise.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class CapturePort
{
public:
    // Runs on the audio thread; must only hand the chunk on.
    using ChunkHandler = std::function<void(const QByteArray& chunk)>;
    using LevelHandler = std::function<void(float level)>; // GUI thread, at most 30 a second
    // The capture ended by itself (its device went away); GUI thread.
    using InterruptHandler = std::function<void(const QString& description)>;

    virtual ~CapturePort() = default;

    virtual void setOnChunk(ChunkHandler handler) = 0;
    virtual void setOnLevel(LevelHandler handler) = 0;
    virtual void setOnInterrupted(InterruptHandler handler) = 0;
    // None once capturing, else the description of why it could not start.
    virtual std::optional<QString> start() = 0;
    // Returns after the last partial chunk went to the chunk handler; nothing when idle.
    virtual void stop() = 0;
};
