#pragma once
// Turns captured buffers into the protocol's 16 kHz mono float samples: each sample to
// float, the channels averaged, then a band-limited polyphase resampler (speexdsp's)
// whose filter state carries over from buffer to buffer, so nothing above 8 kHz folds
// back into the speech band. It works sample by sample: every buffer comes out at once,
// a couple of milliseconds late, never held back for a block. One converter serves one
// stream; flush() ends it.
#include "platform/AudioInput.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

struct SpeexResamplerState_;

class AudioConverter
{
public:
    static constexpr int outputRate = 16000;
    // Input rates taken: from below telephone rate to the highest that sound cards offer.
    static constexpr int minInputRate = 1000;
    static constexpr int maxInputRate = 768000;

    // A converter from `input`, or nothing when there is none for it (no channels, a
    // sample rate outside the range above).
    static std::unique_ptr<AudioConverter> create(const AudioFormat& input);
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    const AudioFormat& inputFormat() const { return m_input; }

    // Appends the converted samples of `bytes` to `out`. A partial frame at the end is
    // kept and completed by the next buffer.
    void convert(QByteArrayView bytes, std::vector<float>& out);

    // Ends the stream: appends what the filter still holds, so that the whole input comes
    // out (exactly its length at 16 kHz, rounded); a partial frame left over is dropped.
    // Afterwards the converter starts afresh.
    void flush(std::vector<float>& out);

private:
    AudioConverter(const AudioFormat& input, SpeexResamplerState_* resampler);
    void resample(const float* in, std::size_t count, std::vector<float>& out);

    AudioFormat m_input;
    SpeexResamplerState_* m_resampler;
    qint64 m_inFrames = 0;     // frames taken since the stream began
    qint64 m_outFrames = 0;    // samples given out since the stream began
    QByteArray m_partial;      // bytes of an incomplete frame
    std::vector<float> m_mono; // scratch: the buffer averaged to one channel
};
