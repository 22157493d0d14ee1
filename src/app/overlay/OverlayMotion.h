#pragma once
// How the pill moves: the steady motion of bars, orb and spinner, a function of the time of
// day so that a still picture of an instant is always the same, and the values that follow the
// model's changes under their animations.
#include "app/overlay/OverlayAnimation.h"
#include "app/overlay/OverlayPhase.h"

#include <QDateTime>

namespace OverlayMotion {

inline double lerp(double a, double b, double f)
{
    return a + (b - a) * f;
}

// The animation time of a date: its seconds since 1 January 2001 (UTC), modulo one hour.
double timeOf(const QDateTime& date);
// Height fraction of bar `index` (0 to 13); the bar is fraction × 24 + 4 points high.
double amplitude(OverlayPhase phase, bool reduceMotion, double level, int index, double t);
double orbScale(OverlayPhase phase, bool reduceMotion, double level, double t);
// Degrees the border's sweep and the spinner have turned: fast while processing.
double spin(OverlayPhase phase, bool reduceMotion, double t);

// Where the pill stands as it appears (0 hidden, 1 shown), pops (0 to 1) and shakes (the
// shake counter as animated): points it has sunk, its scale, points it is pushed sideways.
double sink(double appear, bool reduceMotion);
double popScale(double pop);
double shakeShift(double shakes);

// One value on its way from `from` to `to`, started at `start` (seconds on the view's own
// clock) under an animation; without one it stands at `to`.
struct Tween
{
    double from = 0;
    double to = 0;
    double start = 0;
    OverlayAnimation animation = OverlayAnimation::none();

    double value(double now) const;
    bool running(double now) const;
    // Heads for a new target from wherever the value stands now.
    void retarget(double now, double target, const OverlayAnimation& animation);
};

} // namespace OverlayMotion
