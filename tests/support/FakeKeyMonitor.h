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
    // The last wants declared, by owner (a SharedKeyMonitor above declares for all).
    QList<std::pair<const void*, Wants>> declared;

    void declare(const void* o, Wants wants) override
    {
        declared.removeIf([o](const auto& entry) { return entry.first == o; });
        declared.append({o, std::move(wants)});
    }
    Wants wantsOf(const void* o) const
    {
        for (const auto& [who, what] : declared)
            if (who == o)
                return what;
        return {};
    }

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
