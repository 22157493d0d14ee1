#pragma once
// Turns captured buffers into the protocol's 16 kHz mono float samples: each sample to
// float, the channels averaged, then a band-limited resampler (libsoxr) whose filter
// state carries over from buffer to buffer, so nothing above 8 kHz folds back into the
// speech band. One converter serves one stream; flush() ends it.
#include "platform/AudioInput.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

struct soxr;

class AudioConverter
{
public:
    static constexpr int outputRate = 16000;

    // A converter from `input`, or nothing when there is none for it (no channels, a
    // sample rate the resampler cannot take).
    static std::unique_ptr<AudioConverter> create(const AudioFormat& input);
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    const AudioFormat& inputFormat() const { return m_input; }

    // Appends the converted samples of `bytes` to `out`. A partial frame at the end is
    // kept and completed by the next buffer.
    void convert(QByteArrayView bytes, std::vector<float>& out);

    // Ends the stream: appends what the filter still holds, so that the whole input comes
    // out; a partial frame left over is dropped. Afterwards the converter starts afresh.
    void flush(std::vector<float>& out);

private:
    AudioConverter(const AudioFormat& input, soxr* resampler);
    void resample(const float* in, std::size_t count, std::vector<float>& out);

    AudioFormat m_input;
    soxr* m_resampler;
    QByteArray m_partial;      // bytes of an incomplete frame
    std::vector<float> m_mono; // scratch: the buffer averaged to one channel
};
