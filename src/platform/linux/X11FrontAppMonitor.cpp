/*
 * Follows the active window on an xcb connection and signals when the application behind it
 * changes. The constructor subscribes to the root window's property changes and stores the current
 * front application without a signal. From then on the socket notifier calls readEvents(), which
 * drains the queue, asks readFront() for the new application and compares it with m_last. A null
 * m_connection means there was no display or it was lost, and queries then answer with nothing.
 */
#include "platform/linux/X11FrontAppMonitor.h"

#include "core/common/Log.h"

#include <QFile>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

X11FrontAppMonitor::X11FrontAppMonitor(QObject* parent, const QByteArray& displayName,
                                       DesktopEntries entries, QString procRoot)
    : FrontAppMonitor(parent)
    , m_identity(std::move(entries), std::move(procRoot))
{
    int screen = 0;
    xcb_connection_t* c =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screen);
    // xcb_connect() returns an object even when it fails, so the error is asked for separately and
    // the failed connection still has to be released.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        qCInfo(logApp) << "X 디스플레이가 없어 앞의 앱을 알 수 없습니다";
        return;
    }
    m_connection = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The setup lists screens in order; a display name ending in .1 gives screen 1, so the
    // iterator moves on once.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_activeWindowAtom = atom("_NET_ACTIVE_WINDOW");
    m_pidAtom = atom("_NET_WM_PID");
    m_gtkIdAtom = atom("_GTK_APPLICATION_ID");
    m_utf8Atom = atom("UTF8_STRING");

    // Subscribed before the first readFront(), so a change that comes in between is queued as an
    // event and not lost.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11FrontAppMonitor::readEvents);
    m_last = readFront();
}

X11FrontAppMonitor::~X11FrontAppMonitor()
{
    // The notifier goes first, because disconnecting closes the descriptor it watches.
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

uint32_t X11FrontAppMonitor::atom(const char* name)
{
    // The 0 asks the server to create a missing name, so the atom is valid even if the window
    // manager first uses it later. A failed request gives XCB_ATOM_NONE, which property() answers
    // with no bytes.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

QByteArray X11FrontAppMonitor::property(uint32_t window, uint32_t atom, uint32_t type,
                                        uint32_t maxBytes)
{
    if (!m_connection || atom == XCB_ATOM_NONE)
        return {};
    xcb_generic_error_t* error = nullptr;
    // The length is counted in 4-byte units, rounded up: 4 bytes ask for 1 unit, 1024 for 256. A
    // longer value is cut there.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom, type, 0, (maxBytes + 3) / 4),
        &error);
    // A window that went away answers BadWindow: it simply tells nothing.
    free(error);
    QByteArray bytes;
    // A property that is not set has type none. One of another type than asked for comes back with
    // no value, so it reads as empty too.
    if (reply && reply->type != XCB_ATOM_NONE) {
        const int length = xcb_get_property_value_length(reply);
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    }
    free(reply);
    return bytes;
}

RunningApp X11FrontAppMonitor::identify(const WindowFacts& facts)
{
    return m_identity.identify(facts);
}

std::optional<RunningApp> X11FrontAppMonitor::readFront()
{
    const QByteArray active = property(m_root, m_activeWindowAtom, XCB_ATOM_WINDOW, 4);
    if (active.size() < 4)
        return std::nullopt;
    uint32_t window = 0;
    memcpy(&window, active.constData(), 4);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;

    WindowFacts facts;
    const QByteArray pid = property(window, m_pidAtom, XCB_ATOM_CARDINAL, 4);
    if (pid.size() == 4) {
        uint32_t value = 0;
        memcpy(&value, pid.constData(), 4);
        facts.pid = value;
    }
    // WM_CLASS is two strings, instance then class, each ended by a zero byte. value() gives an
    // empty string for a part that is missing.
    const QList<QByteArray> wmClass =
        property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024).split('\0');
    if (!wmClass.isEmpty())
        facts.wmInstance = QString::fromLatin1(wmClass.value(0));
    facts.wmClass = QString::fromLatin1(wmClass.value(1));
    facts.gtkApplicationId = QString::fromUtf8(property(window, m_gtkIdAtom, m_utf8Atom, 1024));
    // The instance name alone is not enough to identify an application.
    if (facts.pid == 0 && facts.wmClass.isEmpty() && facts.gtkApplicationId.isEmpty())
        return std::nullopt;
    return identify(facts);
}

std::optional<RunningApp> X11FrontAppMonitor::frontmostApplication()
{
    if (!m_connection)
        return std::nullopt;
    auto front = readFront();
    // Replies may have pulled events into the connection's queue, where the socket notifier no
    // longer sees them.
    QMetaObject::invokeMethod(this, &X11FrontAppMonitor::readEvents, Qt::QueuedConnection);
    return front;
}

void X11FrontAppMonitor::readEvents()
{
    // Reading the new front window's properties may pull further events into the queue, so
    // drain again after each change until nothing is left.
    while (m_connection) {
        bool activeChanged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The top bit marks an event sent by another client; without the mask such a
            // PropertyNotify would read as 156 instead of 28.
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // Several changes in one drain lead to a single read of the front window, which
                // gives the latest state.
                activeChanged = activeChanged ||
                                (notify->window == m_root && notify->atom == m_activeWindowAtom);
            }
            free(event);
        }
        // xcb_poll_for_event() returns null for an empty queue and for a broken connection alike,
        // so the two are told apart here.
        if (xcb_connection_has_error(m_connection)) {
            qCWarning(logApp) << "X 연결이 끊겨 앞의 앱을 더 알 수 없습니다";
            m_notifier.reset();
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return;
        }
        if (!activeChanged)
            return;
        auto front = readFront();
        // With no identifiable front window m_last is kept, so coming back to the same application
        // sends no signal.
        if (!front)
            continue;
        // Another window of the same process with the same identifier is no change.
        const bool sameApp =
            m_last && m_last->pid == front->pid && m_last->bundleID == front->bundleID;
        m_last = front;
        if (!sameApp)
            Q_EMIT applicationActivated(*front);
    }
}
