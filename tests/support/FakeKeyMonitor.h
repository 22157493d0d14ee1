#pragma once
// A key monitor played by the test: it keeps the handler and the test feeds it events, from
// a thread of its own when the test wants the monitor's threading.
#include "platform/KeyMonitor.h"

class FakeKeyMonitor : public KeyMonitor
{
public:
    bool available = true;
    Handler handler;
    int starts = 0;

    bool start(Handler h) override
    {
        ++starts;
        if (!available)
            return false;
        if (!handler)
            handler = std::move(h);
        return true;
    }
    bool isRunning() const override { return bool(handler); }
    void feed(const Event& e) const
    {
        if (handler)
            handler(e);
    }
};
