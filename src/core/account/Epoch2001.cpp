#include "core/account/Epoch2001.h"

#include <algorithm>
#include <cmath>

namespace Epoch2001 {

namespace {
// About 285 000 years either way: far beyond any real expiry, well inside qint64 milliseconds.
constexpr double maxSeconds = 9e12;
} // namespace

double secondsSince2001(const QDateTime& instant)
{
    return double(instant.toMSecsSinceEpoch() - unixOffsetSeconds * 1000) / 1000.0;
}

QDateTime fromSecondsSince2001(double seconds)
{
    if (std::isnan(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -maxSeconds, maxSeconds);
    const qint64 ms = std::llround(seconds * 1000.0) + unixOffsetSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace Epoch2001
