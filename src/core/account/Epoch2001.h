#pragma once
// Instants as seconds since 2001-01-01T00:00:00Z, the form stored token sets keep their
// expiry in. One place converts, so every reader and writer agrees to the millisecond.
#include <QDateTime>

namespace Epoch2001 {

// Seconds from the Unix epoch to 2001-01-01T00:00:00Z.
inline constexpr qint64 unixOffsetSeconds = 978307200;

// Seconds (with fraction, millisecond resolution) since 2001 of a valid instant.
double secondsSince2001(const QDateTime& instant);

// The UTC instant that many seconds after 2001, rounded to the millisecond. Values beyond
// a few hundred thousand years are held at that bound and a NaN reads as 0, so outside
// numbers never overflow.
QDateTime fromSecondsSince2001(double seconds);

} // namespace Epoch2001
