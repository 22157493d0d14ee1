/*
 * Computes the pill's movement as plain functions of time, level and phase, plus tweens that carry
 * a value to its target. With reduced motion the bars, orb and spin stop depending on time, and
 * only level and phase still alter them.
 */
#include "app/overlay/OverlayMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OverlayMotion {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double riseOffset = 14; // how far a hidden pill sinks
constexpr double popScaleFactor = 0.12;
constexpr double shakeAmplitude = 6;

} // namespace

double timeOf(const QDateTime& date)
{
    constexpr double referenceDate = 978307200; // 2001-01-01 in Unix seconds
    const double seconds = date.toMSecsSinceEpoch() / 1000.0 - referenceDate;
    // fmod keeps the sign of its first operand, so a date before 2001 comes out negative: 10
    // seconds before the reference gives -10, then 3590.
    double t = std::fmod(seconds, 3600.0);
    if (t < 0)
        t += 3600;
    return t;
}

double amplitude(OverlayPhase phase, bool reduceMotion, double level, int i, double t)
{
    switch (phase) {
    case OverlayPhase::processing: {
        if (reduceMotion)
            return 0.15;
        // Clipping drops the lower half of the sine, so a crest runs towards higher bars with
        // rests between; squaring softens its edges. The result stays between 0.08 and 0.38.
        const double w = std::max(std::sin(6 * t - 0.55 * i), 0.0);
        return 0.3 * w * w + 0.08;
    }
    case OverlayPhase::recording: {
        // An arch over the 14 bars: the end bars get 0.35 of the level and the middle ones nearly
        // all of it.
        const double env = std::sin(i / 13.0 * pi);
        const double base = (0.65 * env + 0.35) * level;
        if (reduceMotion)
            return base;
        // An idle ripple of up to 0.12 is added to a flicker between 0.2 and 1 times the base,
        // which could reach 1.12 at full level, hence the cap.
        return std::min(0.06 * (std::sin(2.2 * t + 0.45 * i) + 1) +
                            (0.4 * std::sin(9 * t + 0.9 * i) + 0.6) * base,
                        1.0);
    }
    default:
        return 0.08;
    }
}

double orbScale(OverlayPhase phase, bool reduceMotion, double level, double t)
{
    switch (phase) {
    case OverlayPhase::processing:
        return 0.72;
    case OverlayPhase::recording:
        return level * 0.32 + 0.78 + (reduceMotion ? 0 : 0.04 * std::sin(2.2 * t));
    default:
        return 0.85;
    }
}

double spin(OverlayPhase phase, bool reduceMotion, double t)
{
    // An hour holds whole turns at both speeds (2000 and 400), so the angle does not jump when
    // timeOf() wraps.
    return reduceMotion ? 0 : std::fmod(t * (phase == OverlayPhase::processing ? 200 : 40), 360);
}

double sink(double appear, bool reduceMotion)
{
    return reduceMotion ? 0 : (1 - appear) * riseOffset;
}

double popScale(double pop)
{
    return 1 + popScaleFactor * pop;
}

double shakeShift(double shakes)
{
    // One whole step of the counter is three full swings, and at whole numbers the pill is back in
    // the centre.
    return shakeAmplitude * std::sin(shakes * 6 * pi);
}

double Tween::value(double now) const
{
    if (!animation.animated())
        return to;
    return lerp(from, to, animation.progress(now - start));
}

bool Tween::running(double now) const
{
    return animation.animated() && now - start < animation.settleTime();
}

void Tween::retarget(double now, double target, const OverlayAnimation& a)
{
    // Must be read before the other fields change. A linear run from 0 to 1 turned back at 0.4
    // starts again from 0.4, without a jump.
    from = value(now);
    to = target;
    start = now;
    animation = a;
}

} // namespace OverlayMotion
