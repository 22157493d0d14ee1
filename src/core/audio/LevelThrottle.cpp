#include "core/audio/LevelThrottle.h"

LevelThrottle::LevelThrottle(double maxRate)
    : m_interval(1.0 / maxRate)
{}

std::optional<float> LevelThrottle::add(float level, double time)
{
    if (level >= m_peak) // a NaN level fails the test and leaves the peak alone
        m_peak = level;
    if (m_lastEmit && time - *m_lastEmit < m_interval)
        return std::nullopt;
    m_lastEmit = time;
    const float emitted = m_peak;
    m_peak = 0.0f;
    return emitted;
}
