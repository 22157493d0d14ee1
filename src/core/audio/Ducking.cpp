#include "core/audio/Ducking.h"

#include <cmath>

namespace Ducking {

std::optional<float> target(float current, double ratio)
{
    if (!(current > silentThreshold))
        return std::nullopt;
    if (ratio <= 0)
        ratio = 0;
    else if (ratio > 1)
        ratio = 1;
    // A NaN ratio passes both tests and yields a NaN target, which is not lower.
    const float result = current * static_cast<float>(ratio);
    if (result < current)
        return result;
    return std::nullopt;
}

std::optional<float> restoreVolume(float original, float ducked, float current)
{
    if (std::fabs(current - ducked) > userChangeTolerance)
        return std::nullopt;
    return original;
}

} // namespace Ducking
