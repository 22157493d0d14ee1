#pragma once
// The front application of an X11 desktop, from the window manager's hints (EWMH): the root
// window's _NET_ACTIVE_WINDOW, watched for PropertyNotify on a connection of our own, and that
// window's _NET_WM_PID, WM_CLASS and _GTK_APPLICATION_ID, named by AppIdentity.
#include "platform/FrontApp.h"
#include "platform/linux/AppIdentity.h"
#include "platform/linux/DesktopEntries.h"

#include <QSocketNotifier>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

class X11FrontAppMonitor : public FrontAppMonitor
{
    Q_OBJECT
public:
    // What a window tells about the application that owns it.
    using WindowFacts = AppIdentity::WindowFacts;

    // displayName: as for XOpenDisplay; empty means $DISPLAY.
    explicit X11FrontAppMonitor(QObject* parent = nullptr, const QByteArray& displayName = {},
                                DesktopEntries entries = DesktopEntries(),
                                QString procRoot = QStringLiteral("/proc"));
    ~X11FrontAppMonitor() override;

    bool isConnected() const { return m_connection != nullptr; }
    std::optional<RunningApp> frontmostApplication() override;

    // The identity of the application behind a window's facts.
    RunningApp identify(const WindowFacts& facts);

private:
    void readEvents();
    std::optional<RunningApp> readFront();
    QByteArray property(uint32_t window, uint32_t atom, uint32_t type, uint32_t maxBytes);
    uint32_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_activeWindowAtom = 0, m_pidAtom = 0, m_gtkIdAtom = 0, m_utf8Atom = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    AppIdentity m_identity;
    std::optional<RunningApp> m_last;
};
