#pragma once
// The microphone capture behind the flow's capture port.
#include "app/dictation/AudioCapture.h"
#include "app/dictation/CapturePort.h"

class AudioCaptureAdapter : public CapturePort
{
public:
    explicit AudioCaptureAdapter(AudioCapture& capture)
        : m_capture(capture)
    {}
    void setOnChunk(ChunkHandler handler) override { m_capture.setOnChunk(std::move(handler)); }
    void setOnLevel(LevelHandler handler) override { m_capture.setOnLevel(std::move(handler)); }
    // The capture keeps its stream when a device goes: the sound server moves it to another
    // input, so no interruption is reported.
    void setOnInterrupted(InterruptHandler) override {}
    std::optional<QString> start() override
    {
        if (const auto error = m_capture.start())
            return AudioCapture::description(*error);
        return std::nullopt;
    }
    void stop() override { m_capture.stop(); }

private:
    AudioCapture& m_capture;
};
