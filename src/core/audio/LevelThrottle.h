#pragma once
// Peak-hold rate limiter for meter levels: at most maxRate levels a second come out, each
// the highest level added since the previous one. One owner, one thread; no lock.
#include <optional>

class LevelThrottle
{
public:
    explicit LevelThrottle(double maxRate);

    // Least time between two emitted levels, in seconds.
    double interval() const { return m_interval; }

    // Adds a level at `time` (seconds of a monotonic clock); answers the level to show
    // now, or nothing while the last emission is less than `interval` ago. The peak
    // carries over when nothing is emitted, also across recordings.
    std::optional<float> add(float level, double time);

private:
    double m_interval;
    float m_peak = 0.0f;
    std::optional<double> m_lastEmit;
};
