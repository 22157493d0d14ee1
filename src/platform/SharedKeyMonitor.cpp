#include "platform/SharedKeyMonitor.h"

SharedKeyMonitor::SharedKeyMonitor(KeyMonitor& monitor)
    : m_monitor(monitor)
{}

bool SharedKeyMonitor::start(Handler handler)
{
    if (!m_started) {
        const bool running = m_monitor.start([state = m_state](const Event& event) {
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
        m_started = true;
    }
    QMutexLocker locker(&m_state->lock);
    auto next = std::make_shared<Handlers>(*m_state->handlers);
    next->append(std::move(handler));
    m_state->handlers = std::move(next);
    return true;
}
