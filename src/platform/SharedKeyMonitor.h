#pragma once
// One key monitor watched by several parties. A monitor keeps a single handler for good;
// this one keeps a handler per owner and hands every event to each of them, in the order
// they started, on the monitor's thread. All parties then share one connection and one
// view of which events this process posted itself.
#include "platform/KeyMonitor.h"

#include <QList>
#include <QMutex>

#include <memory>

class SharedKeyMonitor : public KeyMonitor
{
public:
    explicit SharedKeyMonitor(KeyMonitor& monitor);

    // Adds the owner's handler once the underlying monitor runs (starting it if need be);
    // false, and nothing kept, while the session offers no way to watch, so the caller can
    // retry.
    bool start(const void* owner, Handler handler) override;
    void remove(const void* owner) override;
    void stop() override;
    bool isRunning() const override { return m_monitor.isRunning(); }
    // Keeps each owner's wants and passes their union on (a removed owner wants nothing).
    void declare(const void* owner, Wants wants) override;
    QList<Shortcut> refused() const override { return m_monitor.refused(); }
    void setRefusedChanged(std::function<void()> handler) override
    {
        m_monitor.setRefusedChanged(std::move(handler));
    }
    // The monitor watched, for whoever must wait on what only that kind of monitor tells
    // (a portal's shortcuts being held by the desktop).
    KeyMonitor& watched() const { return m_monitor; }

private:
    // One owner's handler. `call` is held while it runs, so a removal can wait for a call
    // under way; it guards nothing else.
    struct Entry
    {
        const void* owner = nullptr;
        Handler handler;
        QMutex call;
        bool removed = false; // guarded by call
    };
    using Entries = QList<std::shared_ptr<Entry>>;
    // Held by the underlying monitor's handler too, which may outlive this object.
    struct State
    {
        QMutex lock; // guards entries, read on the monitor's thread, replaced by start
        std::shared_ptr<const Entries> entries = std::make_shared<const Entries>();
    };

    KeyMonitor& m_monitor;
    QMutex m_wantsLock; // guards m_wants, and keeps declarations passed on in order
    QList<std::pair<const void*, Wants>> m_wants;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    bool m_started = false;
};
