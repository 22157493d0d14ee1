/*
 * Turns a block of samples into a meter level: rms() gives the linear level, normalized() puts it
 * on a decibel scale.
 */
#include "core/audio/AudioLevel.h"

#include <algorithm>
#include <cmath>

namespace AudioLevel {

float rms(const float* samples, std::size_t count)
{
    if (count == 0 || samples == nullptr)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float s = samples[i];
        if (!std::isnan(s))
            sum += s * s;
    }
    return std::sqrt(sum / static_cast<float>(count));
}

float rms(std::span<const float> samples)
{
    return rms(samples.data(), samples.size());
}

float normalized(float rms)
{
    // The negated test also sends NaN to 0.
    if (!(rms > 0.0f) || std::isinf(rms))
        return 0.0f;
    const float dB = 20.0f * std::log10(rms);
    // An rms of 0.1 is -20 dB, giving (-20 + 50) / 50 = 0.6.
    const float level = (dB - floorDB) / -floorDB;
    return std::max(std::min(level, 1.0f), 0.0f);
}

} // namespace AudioLevel
