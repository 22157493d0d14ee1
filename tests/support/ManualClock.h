#pragma once
// A clock the test moves by hand. Scheduled actions run in order of their time (then of
// scheduling) as time is advanced; the date moves with the time, and a test may also set the
// date alone, as a user or a time server sets the wall clock.
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC))
        : m_date(std::move(date))
    {}

    QDateTime now() const override { return m_date; }
    void after(double seconds, std::function<void()> action) override
    {
        m_pending.push_back({m_elapsed + seconds, m_serial++, std::move(action)});
    }

    // Moves on to `time` seconds after the clock was made, running what falls due on the way.
    void advanceTo(double time)
    {
        for (;;) {
            auto next = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
                    return a.due != b.due ? a.due < b.due : a.serial < b.serial;
                });
            if (next == m_pending.end() || next->due > time)
                break;
            moveTo(next->due);
            auto action = std::move(next->action);
            m_pending.erase(next);
            action();
        }
        moveTo(time);
    }
    void advance(double seconds) { advanceTo(m_elapsed + seconds); }

    // Seconds advanced since the clock was made.
    double elapsed() const { return m_elapsed; }
    // The wall clock set to another date; nothing runs and nothing scheduled moves.
    void setDate(const QDateTime& date) { m_date = date; }
    // Actions scheduled and not yet run.
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }

private:
    struct Pending
    {
        double due;
        int serial;
        std::function<void()> action;
    };

    void moveTo(double time)
    {
        // In whole milliseconds from the start, so that steps add up to the same date as one.
        m_date = m_date.addMSecs(std::llround(time * 1000) - std::llround(m_elapsed * 1000));
        m_elapsed = time;
    }

    QDateTime m_date;
    double m_elapsed = 0;
    std::vector<Pending> m_pending;
    int m_serial = 0;
};
