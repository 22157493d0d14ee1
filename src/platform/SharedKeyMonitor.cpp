/*
 * Fans one key monitor's events out to a handler per owner. The first start installs a single
 * forwarding handler, which takes the current list of entries for each event and calls them in
 * turn. Neither start nor remove changes a published list: they swap in a changed copy, so a loop
 * under way keeps the one it took. Wants take a separate path, stored per owner by declare and
 * passed down merged.
 */
#include "platform/SharedKeyMonitor.h"

SharedKeyMonitor::SharedKeyMonitor(KeyMonitor& monitor)
    : m_monitor(monitor)
{}

bool SharedKeyMonitor::start(const void* owner, Handler handler)
{
    if (!m_started) {
        const bool running = m_monitor.start(this, [state = m_state](const Event& event) {
            std::shared_ptr<const Entries> current;
            {
                QMutexLocker locker(&state->lock);
                current = state->entries;
            }
            // Called without the list's lock: a handler may take locks of its own.
            for (const std::shared_ptr<Entry>& entry : *current) {
                // Held across the handler, so a handler must not remove its own owner: QMutex is
                // not recursive, and remove waits for this lock.
                QMutexLocker call(&entry->call);
                if (!entry->removed)
                    entry->handler(event);
            }
        });
        if (!running)
            return false;
        m_started = true;
    }
    QMutexLocker locker(&m_state->lock);
    // A second start by the same owner answers true but keeps the first handler.
    for (const std::shared_ptr<Entry>& entry : *m_state->entries) {
        if (entry->owner == owner)
            return true;
    }
    auto next = std::make_shared<Entries>(*m_state->entries);
    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->handler = std::move(handler);
    next->append(std::move(entry));
    m_state->entries = std::move(next);
    return true;
}

void SharedKeyMonitor::declare(const void* owner, Wants wants)
{
    QMutexLocker locker(&m_wantsLock);
    bool found = false;
    for (auto& [who, what] : m_wants) {
        if (who == owner) {
            what = std::move(wants);
            found = true;
            break;
        }
    }
    if (!found)
        m_wants.append({owner, std::move(wants)});
    // Rebuilt from every owner each time, so a shortcut that two owners want stays when one of
    // them drops it.
    Wants all;
    for (const auto& [who, what] : m_wants) {
        for (const Shortcut& s : what.shortcuts)
            if (!all.shortcuts.contains(s))
                all.shortcuts.append(s);
        for (const Shortcut& s : what.meanwhile)
            if (!all.meanwhile.contains(s))
                all.meanwhile.append(s);
    }
    m_monitor.declare(this, std::move(all));
}

void SharedKeyMonitor::remove(const void* owner)
{
    // Passes on a union without this owner's wants; the emptied record is erased just after.
    declare(owner, {});
    {
        QMutexLocker locker(&m_wantsLock);
        m_wants.removeIf([owner](const auto& entry) { return entry.first == owner; });
    }
    std::shared_ptr<Entry> gone;
    {
        QMutexLocker locker(&m_state->lock);
        auto next = std::make_shared<Entries>(*m_state->entries);
        for (qsizetype i = 0; i < next->size(); ++i) {
            if (next->at(i)->owner == owner) {
                gone = next->takeAt(i);
                break;
            }
        }
        if (!gone)
            return;
        m_state->entries = std::move(next);
    }
    // Waits for a call under way; a list taken before the removal skips the entry.
    QMutexLocker call(&gone->call);
    gone->removed = true;
    gone->handler = nullptr;
}

void SharedKeyMonitor::stop()
{
    m_monitor.stop();
}
