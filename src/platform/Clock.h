#pragma once
// Time as the application sees it: the current date, and actions run on the main thread
// after a delay. The overlay's steps, the clipboard's restore and the delayed menu choices all
// go through it, so tests drive a manual clock instead of waiting.
#include <QDateTime>
#include <QObject>

#include <functional>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Runs the action on the main thread `seconds` from now (0: on the next turn of the event
    // loop). Scheduled actions are never cancelled; they check themselves whether they are
    // still wanted.
    virtual void after(double seconds, std::function<void()> action) = 0;
};

// The wall clock and the GUI thread's event loop. Actions still pending when it goes are
// dropped with it.
class MainThreadClock : public QObject, public Clock
{
    Q_OBJECT
public:
    using QObject::QObject;
    QDateTime now() const override;
    void after(double seconds, std::function<void()> action) override;
};
