#pragma once
// A key monitor played by the test: it keeps the handler and the test feeds it events, from
// a thread of its own when the test wants the monitor's threading.
#include "platform/KeyMonitor.h"

class FakeKeyMonitor : public KeyMonitor
{
public:
    bool available = true;
    Handler handler;
    const void* owner = nullptr;
    int starts = 0;
    bool stopped = false;

    bool start(const void* o, Handler h) override
    {
        ++starts;
        if (!available || stopped)
            return false;
        if (!handler) {
            handler = std::move(h);
            owner = o;
        }
        return true;
    }
    void remove(const void* o) override
    {
        if (o == owner) {
            handler = nullptr;
            owner = nullptr;
        }
    }
    void stop() override
    {
        stopped = true;
        handler = nullptr;
    }
    bool isRunning() const override { return bool(handler); }
    void feed(const Event& e) const
    {
        if (handler)
            handler(e);
    }
};
