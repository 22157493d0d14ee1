#pragma once
// An announcer that records what a screen reader would have been asked to speak.
#include "platform/Announcer.h"

#include <QStringList>

class RecordingAnnouncer : public Announcer
{
public:
    bool running = true;
    QStringList posted;

    bool screenReaderRunning() override { return running; }
    void post(const QString& text) override { posted.append(text); }
};
