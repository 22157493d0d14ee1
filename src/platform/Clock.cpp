#include "platform/Clock.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

QDateTime MainThreadClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

void MainThreadClock::after(double seconds, std::function<void()> action)
{
    // Precise: a fade and the hide a quarter second later must not swap places, which a
    // coarse timer's 5 % slack allows for an eight-second message.
    const int ms = std::max(0, static_cast<int>(std::lround(seconds * 1000)));
    QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(action));
}
