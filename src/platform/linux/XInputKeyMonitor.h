#pragma once
// The key monitor on X11: XInput2 raw key and button events selected on the root window,
// read on the thread "dev.ombrix.hotkey" over a connection of its own.
#include "platform/KeyMonitor.h"
#include "platform/linux/OwnKeyPosts.h"

#include <QThread>

#include <atomic>
#include <memory>

class XInputKeyMonitor : public KeyMonitor
{
public:
    explicit XInputKeyMonitor(std::shared_ptr<OwnKeyPosts> posts);
    // Stops the thread, as stop() does.
    ~XInputKeyMonitor() override;

    bool start(const void* owner, Handler handler) override;
    void remove(const void* owner) override;
    void stop() override;
    bool isRunning() const override { return m_running; }

private:
    class Worker;
    std::shared_ptr<OwnKeyPosts> m_posts;
    std::unique_ptr<QThread> m_thread;
    Worker* m_worker = nullptr;
    const void* m_owner = nullptr;
    std::atomic<bool> m_running{false};
    bool m_stopped = false;
};
