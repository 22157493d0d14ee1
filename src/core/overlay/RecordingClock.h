#pragma once
// The elapsed-time label of a toggle recording and its warning near the time limit.
#include <QString>

namespace RecordingClock {

// Seconds before the limit from which the clock counts as near it.
inline constexpr double warnBeforeLimit = 15.0;

// "m:ss" of the whole seconds elapsed (minutes unbounded). Negative and non-numeric
// times read as 0; times beyond the 64-bit range read as its largest value.
QString label(double seconds);

bool nearLimit(double elapsed, double limit);

} // namespace RecordingClock
