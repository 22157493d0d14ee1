#include "core/overlay/RecordingClock.h"

#include <cmath>
#include <limits>

namespace RecordingClock {

QString label(double seconds)
{
    const double whole = std::trunc(seconds);
    qint64 total = 0;
    // 2^63 is exactly representable; converting it or anything above would overflow.
    if (whole >= 9223372036854775808.0)
        total = std::numeric_limits<qint64>::max();
    else if (whole > 0)
        total = static_cast<qint64>(whole);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

bool nearLimit(double elapsed, double limit)
{
    return elapsed >= limit - warnBeforeLimit;
}

} // namespace RecordingClock
