#pragma once
// Seconds of system uptime on a monotonic clock: the time base of shortcut events and ticks.
#include <chrono>

inline double systemUptime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
