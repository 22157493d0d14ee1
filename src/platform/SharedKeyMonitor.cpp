#include "platform/SharedKeyMonitor.h"

SharedKeyMonitor::SharedKeyMonitor(KeyMonitor& monitor)
    : monitor(monitor)
{}

bool SharedKeyMonitor::start(Handler handler)
{
    if (!started) {
        const bool running = monitor.start([state = state](const Event& event) {
            std::shared_ptr<const Handlers> current;
            {
                QMutexLocker locker(&state->lock);
                current = state->handlers;
            }
            // Called without the lock: a handler may take locks of its own.
            for (const Handler& h : *current)
                h(event);
        });
        if (!running)
            return false;
        started = true;
    }
    QMutexLocker locker(&state->lock);
    auto next = std::make_shared<Handlers>(*state->handlers);
    next->append(std::move(handler));
    state->handlers = std::move(next);
    return true;
}
