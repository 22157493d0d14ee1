#pragma once
// announce(): a high-priority spoken announcement for screen-reader users, posted only while
// a screen reader runs and nothing otherwise.
#include "platform/Announcer.h"

#include <QString>

inline void announce(Announcer& announcer, const QString& text)
{
    if (!announcer.screenReaderRunning())
        return;
    announcer.post(text);
}
