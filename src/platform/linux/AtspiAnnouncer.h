#pragma once
// Announcements over AT-SPI. Qt's accessibility bridge has no announcement event, so the
// text is carried by an accessible of the alert role that becomes showing: screen readers
// speak an alert when it appears. Whether a screen reader runs is the accessibility bus's
// org.a11y.Status.ScreenReaderEnabled.
#include "platform/Announcer.h"

#include <QObject>

class AtspiAnnouncer : public Announcer
{
public:
    AtspiAnnouncer();
    ~AtspiAnnouncer() override;

    bool screenReaderRunning() override;
    void post(const QString& text) override;

private:
    // Each announcement is an alert of its own, kept a while so that a screen reader can still
    // read its text after the event.
    QObject m_alerts;
};
