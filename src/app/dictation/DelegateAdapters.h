#pragma once
// The delegate's collaborators as the running application has them: the microphone capture,
// the overlay pill, the output ducker and the network monitor behind the delegate's ports.
#include "app/dictation/AudioCapture.h"
#include "app/dictation/AudioDucker.h"
#include "app/dictation/DelegatePorts.h"
#include "app/overlay/RecordingOverlay.h"

#include <QObject>
#include <QPointer>

class AudioCapturePort : public CaptureControl
{
public:
    explicit AudioCapturePort(AudioCapture& capture)
        : capture(capture)
    {}
    void setOnChunk(ChunkHandler handler) override { capture.setOnChunk(std::move(handler)); }
    void setOnLevel(LevelHandler handler) override { capture.setOnLevel(std::move(handler)); }
    // The capture keeps its stream when a device goes: the sound server moves it to another
    // input, so no interruption is reported.
    void setOnInterrupted(InterruptHandler) override {}
    std::optional<QString> start() override
    {
        if (const auto error = capture.start())
            return AudioCapture::description(*error);
        return std::nullopt;
    }
    void stop() override { capture.stop(); }

private:
    AudioCapture& capture;
};

class RecordingOverlayPort : public OverlayControl
{
public:
    explicit RecordingOverlayPort(RecordingOverlay& overlay)
        : overlay(overlay)
    {}
    void show(bool timed, const QString& badge, bool command) override
    {
        overlay.show(timed, badge, command);
    }
    void setProcessing() override { overlay.setProcessing(); }
    void finish(Outcome outcome) override
    {
        overlay.finish(outcome == Outcome::success ? RecordingOverlay::Outcome::success
                                                   : RecordingOverlay::Outcome::dismissed);
    }
    void showError(const QString& text) override { overlay.showError(text); }
    void showNotice(const QString& text, bool ok, double seconds) override
    {
        overlay.showNotice(text, ok, seconds);
    }
    void setLevel(float level) override { overlay.setLevel(level); }

private:
    RecordingOverlay& overlay;
};

class AudioDuckerPort : public VolumeDucking
{
public:
    explicit AudioDuckerPort(AudioDucker& ducker)
        : ducker(ducker)
    {}
    void duck(double ratio) override { ducker.duck(ratio); }
    void restore(bool immediate) override { ducker.restore(immediate); }
    void recoverIfNeeded() override { ducker.recoverIfNeeded(); }

private:
    AudioDucker& ducker;
};

// Reachability from the system's network information; without a backend the machine counts
// as online, so a failure is never blamed on a network it cannot see.
class NetworkReachability : public NetworkPath
{
public:
    void start() override;
    bool satisfied() const override;
};
