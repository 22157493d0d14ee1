#pragma once
// Time as the overlay controller sees it: the current date, and actions run on the main
// thread after a delay. Tests drive a manual clock instead of waiting.
#include <QDateTime>
#include <QObject>

#include <functional>

class OverlayClock
{
public:
    virtual ~OverlayClock() = default;
    virtual QDateTime now() const = 0;
    // Runs the action on the main thread `seconds` from now (0: on the next turn of the event
    // loop). Scheduled actions are never cancelled; they check themselves whether they are
    // still wanted.
    virtual void after(double seconds, std::function<void()> action) = 0;
};

// The wall clock and the GUI thread's event loop.
class MainThreadOverlayClock : public QObject, public OverlayClock
{
    Q_OBJECT
public:
    using QObject::QObject;
    QDateTime now() const override;
    void after(double seconds, std::function<void()> action) override;
};
