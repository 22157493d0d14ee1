#include "platform/AudioConverter.h"

#include <soxr.h>

#include <cmath>
#include <cstring>

namespace {

// Averages the channels of `frames` interleaved frames into `mono`.
template <typename Sample, typename ToFloat>
void downmix(const char* data, std::size_t frames, int channels, float* mono, ToFloat toFloat)
{
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            Sample s;
            std::memcpy(&s, data + (f * channels + c) * sizeof(Sample), sizeof(Sample));
            sum += toFloat(s);
        }
        mono[f] = sum * scale;
    }
}

void toMono(const AudioFormat& format, const char* data, std::size_t frames, float* mono)
{
    const int ch = format.channels;
    switch (format.sampleFormat) {
    case SampleFormat::uint8:
        downmix<quint8>(data, frames, ch, mono,
                        [](quint8 s) { return (static_cast<float>(s) - 128.0f) / 128.0f; });
        break;
    case SampleFormat::int16:
        downmix<qint16>(data, frames, ch, mono,
                        [](qint16 s) { return static_cast<float>(s) / 32768.0f; });
        break;
    case SampleFormat::int32:
        downmix<qint32>(data, frames, ch, mono,
                        [](qint32 s) { return static_cast<float>(s) / 2147483648.0f; });
        break;
    case SampleFormat::float32:
        downmix<float>(data, frames, ch, mono, [](float s) { return s; });
        break;
    }
}

} // namespace

std::unique_ptr<AudioConverter> AudioConverter::create(const AudioFormat& input)
{
    if (input.sampleRate <= 0 || input.channels <= 0 || input.bytesPerSample() == 0)
        return nullptr;
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_t resampler =
        soxr_create(input.sampleRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (error || !resampler) {
        soxr_delete(resampler);
        return nullptr;
    }
    return std::unique_ptr<AudioConverter>(new AudioConverter(input, resampler));
}

AudioConverter::AudioConverter(const AudioFormat& input, soxr* resampler)
    : m_input(input)
    , m_resampler(resampler)
{}

AudioConverter::~AudioConverter()
{
    soxr_delete(m_resampler);
}

void AudioConverter::convert(QByteArrayView bytes, std::vector<float>& out)
{
    const auto frameBytes = static_cast<qsizetype>(m_input.bytesPerFrame());
    const char* data = bytes.data();
    qsizetype size = bytes.size();
    std::size_t frames = 0;

    if (!m_partial.isEmpty()) {
        // Complete the frame the previous buffer ended in, then go on with this one.
        const qsizetype need = std::min(frameBytes - m_partial.size(), size);
        m_partial.append(data, need);
        data += need;
        size -= need;
        if (m_partial.size() < frameBytes)
            return;
        m_mono.resize(1);
        toMono(m_input, m_partial.constData(), 1, m_mono.data());
        m_partial.clear();
        resample(m_mono.data(), 1, out);
    }
    frames = static_cast<std::size_t>(size / frameBytes);
    if (frames > 0) {
        m_mono.resize(frames);
        toMono(m_input, data, frames, m_mono.data());
        resample(m_mono.data(), frames, out);
    }
    const qsizetype rest = size - static_cast<qsizetype>(frames) * frameBytes;
    if (rest > 0)
        m_partial.append(data + size - rest, rest);
}

void AudioConverter::resample(const float* in, std::size_t count, std::vector<float>& out)
{
    // Room for this input's share plus what the filter may still hold from before.
    const double ratio = double(outputRate) / m_input.sampleRate;
    std::size_t done = 0;
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(std::ceil((count - done) * ratio)) + 64;
        const std::size_t start = out.size();
        out.resize(start + room);
        std::size_t used = 0;
        std::size_t produced = 0;
        soxr_process(m_resampler, in ? in + done : nullptr, in ? count - done : 0, &used,
                     out.data() + start, room, &produced);
        out.resize(start + produced);
        done += used;
        if (done >= count && produced < room)
            return;
    }
}

void AudioConverter::flush(std::vector<float>& out)
{
    resample(nullptr, 0, out);
    soxr_clear(m_resampler);
    m_partial.clear();
}
