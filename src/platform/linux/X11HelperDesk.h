#pragma once
// The helper CLI's desktop on X11: the window manager's client list and active window
// (EWMH), a window's _NET_WM_NAME for its title, the _NET_ACTIVE_WINDOW request with the
// source indication of a pager (2), so focus-stealing prevention lets it through, XTest for
// keys, GIO for the installed applications, and xdg-open for links. What it opens or hands a
// link to starts in a session of its own, so it outlives the agent that asked. Without an X
// display (a Wayland session) there are no windows and no keys; applications still open.
#include "platform/linux/SessionHelperDesk.h"
#include "platform/linux/X11FrontAppMonitor.h"
#include "platform/linux/XTestKeySender.h"

#include <cstdint>
#include <memory>

struct xcb_connection_t;

class X11HelperDesk : public SessionHelperDesk
{
public:
    // displayName: as for XOpenDisplay; empty means $DISPLAY. Needs a QCoreApplication.
    explicit X11HelperDesk(const QByteArray& displayName = {});
    ~X11HelperDesk() override;

    QList<RunningApp> runningApplications() override;
    // True once the window manager has made the application's top window active (asked
    // again while it has not, up to `activationWaitMs`).
    bool activate(const RunningApp& app) override;
    static constexpr int activationWaitMs = 3000;
    std::optional<RunningApp> frontApplication() override;
    std::optional<quint64> frontWindow() override;
    std::optional<QString> frontTitle() override;
    bool canSendKeys() override;
    void sendKey(const KeyStroke& key) override;
    void pause(std::chrono::milliseconds duration) override;

private:
    QByteArray property(uint32_t window, uint32_t atom, uint32_t type, uint32_t maxBytes);
    QList<uint32_t> windows(uint32_t atom);
    uint32_t activeWindow();
    X11FrontAppMonitor::WindowFacts facts(uint32_t window);
    uint32_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    X11FrontAppMonitor m_monitor;
    XTestKeySender m_keys;
    bool m_keyDisplay; // an X server that takes synthetic keys for every window (no Wayland)
};
