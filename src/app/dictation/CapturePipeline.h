#pragma once
// What the audio queue does with each captured buffer: convert it to 16 kHz mono float,
// meter its level through a 30-per-second peak-hold throttle, turn it into 16-bit PCM and
// cut that into 3200-byte protocol frames. One recording runs from begin() to end(). Not
// thread-safe: the audio queue alone touches it.
#include "core/audio/LevelThrottle.h"
#include "core/protocol/PCM.h"
#include "platform/AudioConverter.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

class CapturePipeline
{
public:
    static constexpr double maxLevelRate = 30;

    // Every frame, in order.
    std::function<void(const QByteArray&)> onChunk;
    // Whether anyone listens to levels; metering is skipped when not.
    std::function<bool()> wantsLevels;
    // Each level the throttle lets through.
    std::function<void(float)> onLevel;
    // Seconds of a monotonic clock, for the throttle.
    std::function<double()> clock;

    CapturePipeline();

    // Starts a recording with a fresh chunker and throttle, so nothing of an earlier one
    // carries over.
    void begin(std::unique_ptr<AudioConverter> converter);
    bool active() const { return m_converter != nullptr; }

    // One captured buffer; dropped when no recording runs.
    void process(QByteArrayView bytes);

    // Ends the recording: what the resampler still holds and the last short frame go out,
    // then the converter is dropped. Does nothing when no recording runs.
    void end();

    // Drops the recording without delivering anything (a start that failed).
    void abandon() { m_converter.reset(); }

private:
    void deliver(const std::vector<float>& samples, bool meter);

    std::unique_ptr<AudioConverter> m_converter;
    PCMChunker m_chunker;
    LevelThrottle m_throttle;
    std::vector<float> m_samples; // scratch, reused from buffer to buffer
};
