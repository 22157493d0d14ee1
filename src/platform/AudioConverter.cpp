/*
 * Converts a stream of interleaved PCM buffers into mono float samples at outputRate. Bytes given
 * to convert are grouped into whole frames, averaged to one channel and passed through a Speex
 * resampler, whose output is appended to the caller's vector. A frame split between buffers waits
 * in m_partial, and the resampler keeps its filter history from call to call, so buffers must
 * arrive in stream order. At the end of a stream flush brings out the delayed tail, using the
 * running frame counts to fix the length, and readies the converter for another stream.
 */
#include "platform/AudioConverter.h"

#include <speex/speex_resampler.h>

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
            // Copied bytewise because the buffer need not be aligned for Sample.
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
        // Unsigned 8-bit audio has its silence at 128: 0 becomes -1, 128 becomes 0 and 255 about
        // 0.99.
        downmix<quint8>(data, frames, ch, mono,
                        [](quint8 s) { return (static_cast<float>(s) - 128.0f) / 128.0f; });
        break;
    case SampleFormat::int16:
        // Dividing by the size of the negative limit keeps the range within -1 to 1: -32768 gives
        // -1 and 32767 just under 1.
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

namespace {
// Speex's scale runs from 0 to 10; 4 passes speech up to 7 kHz within half a decibel and
// keeps what would fold back about 65 dB down, at a cost well inside the audio budget.
constexpr int resamplerQuality = 4;
} // namespace

std::unique_ptr<AudioConverter> AudioConverter::create(const AudioFormat& input)
{
    // The channel count and sample size are checked here because later code divides by the
    // channels, the frame size and the rate.
    if (input.sampleRate < minInputRate || input.sampleRate > maxInputRate || input.channels <= 0 ||
        input.bytesPerSample() == 0)
        return nullptr;
    int error = 0;
    SpeexResamplerState* resampler = speex_resampler_init(1, spx_uint32_t(input.sampleRate),
                                                          outputRate, resamplerQuality, &error);
    if (!resampler || error != RESAMPLER_ERR_SUCCESS) {
        if (resampler)
            speex_resampler_destroy(resampler);
        return nullptr;
    }
    // Output sample n is input time n: the filter's run-in is not sent as leading silence.
    speex_resampler_skip_zeros(resampler);
    // From here the converter owns the resampler, and its destructor frees it.
    return std::unique_ptr<AudioConverter>(new AudioConverter(input, resampler));
}

AudioConverter::AudioConverter(const AudioFormat& input, SpeexResamplerState* resampler)
    : m_input(input)
    , m_resampler(resampler)
{}

AudioConverter::~AudioConverter()
{
    speex_resampler_destroy(m_resampler);
}

void AudioConverter::convert(QByteArrayView bytes, std::vector<float>& out)
{
    const auto frameBytes = static_cast<qsizetype>(m_input.bytesPerFrame());
    const char* data = bytes.data();
    qsizetype size = bytes.size();
    std::size_t frames = 0;

    // With 4-byte frames, a 6-byte buffer gives one frame and leaves 2 bytes here; the next
    // buffer's first 2 bytes complete that frame, which must be resampled before the rest to keep
    // the order.
    if (!m_partial.isEmpty()) {
        // Complete the frame the previous buffer ended in, then go on with this one.
        const qsizetype need = std::min(frameBytes - m_partial.size(), size);
        m_partial.append(data, need);
        data += need;
        size -= need;
        // The buffer was too short even to complete the frame; its bytes are kept and the next
        // call goes on from them.
        if (m_partial.size() < frameBytes)
            return;
        m_mono.resize(1);
        toMono(m_input, m_partial.constData(), 1, m_mono.data());
        m_partial.clear();
        m_inFrames += 1;
        resample(m_mono.data(), 1, out);
    }
    frames = static_cast<std::size_t>(size / frameBytes);
    if (frames > 0) {
        m_mono.resize(frames);
        toMono(m_input, data, frames, m_mono.data());
        m_inFrames += qint64(frames);
        resample(m_mono.data(), frames, out);
    }
    // Less than one frame is left, and m_partial is empty by now, so it never holds a whole frame
    // between calls.
    const qsizetype rest = size - static_cast<qsizetype>(frames) * frameBytes;
    if (rest > 0)
        m_partial.append(data + size - rest, rest);
}

void AudioConverter::resample(const float* in, std::size_t count, std::vector<float>& out)
{
    const double ratio = double(outputRate) / m_input.sampleRate;
    std::size_t done = 0;
    while (done < count) {
        // An estimate with some slack: 480 samples at a ratio of 0.5 get room for 240 + 16 = 256.
        // Should the resampler still leave input unread, the loop goes round again.
        const auto room = static_cast<spx_uint32_t>(std::ceil((count - done) * ratio)) + 16;
        const std::size_t start = out.size();
        out.resize(start + room);
        auto used = static_cast<spx_uint32_t>(count - done);
        spx_uint32_t produced = room;
        // Both counts work two ways: they go in as the input available and the room, and come back
        // as the amounts read and written, by which out is then trimmed.
        speex_resampler_process_float(m_resampler, 0, in + done, &used, out.data() + start,
                                      &produced);
        out.resize(start + produced);
        done += used;
        m_outFrames += produced;
        if (used == 0 && produced == 0)
            break; // nothing moves: never spin
    }
}

void AudioConverter::flush(std::vector<float>& out)
{
    // The length the whole output should have, rounded to the nearest sample by adding half the
    // divisor.
    const qint64 total = (m_inFrames * outputRate + m_input.sampleRate / 2) / m_input.sampleRate;
    // Zeros as long as the filter's delay push its last samples out; what they add
    // beyond the input's own length is cut.
    const std::size_t start = out.size();
    // Must be read before the zeros are resampled, since resample advances m_outFrames.
    const qint64 before = m_outFrames;
    const std::vector<float> zeros(std::size_t(speex_resampler_get_input_latency(m_resampler)) + 1,
                                   0.0f);
    resample(zeros.data(), zeros.size(), out);
    // With a total of 1000 and 990 already sent, 10 of the new samples are kept. If the total is
    // already reached, the limit is 0 and all of them are cut.
    const qint64 wanted = std::max<qint64>(0, total - before);
    if (qint64(out.size() - start) > wanted)
        out.resize(start + std::size_t(wanted));
    // Clears the filter's history and then skips its run-in again, as create did, so the next
    // stream starts aligned. An unfinished frame is dropped; it was never counted in m_inFrames.
    speex_resampler_reset_mem(m_resampler);
    speex_resampler_skip_zeros(m_resampler);
    m_partial.clear();
    m_inFrames = 0;
    m_outFrames = 0;
}
