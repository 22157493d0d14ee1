#pragma once
// Spoken announcements for screen-reader users.
#include <QString>

class Announcer
{
public:
    virtual ~Announcer() = default;

    // Whether a screen reader is running now.
    virtual bool screenReaderRunning() = 0;
    // Asks the screen reader to speak the text at once, ahead of other output.
    virtual void post(const QString& text) = 0;
};
