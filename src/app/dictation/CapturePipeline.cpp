/*
 * Runs a recording's buffers through a converter, a level meter and a chunker, and reports through
 * callbacks. The converter's presence marks a recording as running: begin() sets it, and process()
 * and end() return early without it. Both pass their samples to deliver(), which meters before it
 * sends frames.
 */
#include "app/dictation/CapturePipeline.h"

#include "core/audio/AudioLevel.h"

#include <chrono>

CapturePipeline::CapturePipeline()
    : clock([] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    })
    , m_chunker(PCM::chunkBytes)
    , m_throttle(maxLevelRate)
{}

void CapturePipeline::begin(std::unique_ptr<AudioConverter> converter)
{
    m_converter = std::move(converter);
    m_chunker = PCMChunker(PCM::chunkBytes);
    m_throttle = LevelThrottle(maxLevelRate);
}

void CapturePipeline::process(QByteArrayView bytes)
{
    if (!m_converter)
        return;
    m_samples.clear();
    m_converter->convert(bytes, m_samples);
    if (!m_samples.empty())
        deliver(m_samples, true);
}

void CapturePipeline::end()
{
    if (!m_converter)
        return;
    m_samples.clear();
    m_converter->flush(m_samples);
    // The resampler's tail is part of the recording's sound but not of its live level.
    if (!m_samples.empty())
        deliver(m_samples, false);
    // Comes after deliver(), since the tail may still complete whole frames; the remainder has to
    // be the last to go out.
    if (const auto rest = m_chunker.flush(); rest && onChunk)
        onChunk(*rest);
    m_converter.reset();
}

void CapturePipeline::deliver(const std::vector<float>& samples, bool meter)
{
    if (meter && wantsLevels && wantsLevels()) {
        const float level = AudioLevel::normalized(AudioLevel::rms(samples));
        if (const auto shown = m_throttle.add(level, clock()); shown && onLevel)
            onLevel(*shown);
    }
    // Only whole frames come back: 2000 samples make 4000 bytes, so an empty chunker yields one
    // frame of 3200 and keeps 800.
    const QList<QByteArray> chunks = m_chunker.append(PCM::int16LE(samples));
    if (onChunk)
        for (const QByteArray& chunk : chunks)
            onChunk(chunk);
}
