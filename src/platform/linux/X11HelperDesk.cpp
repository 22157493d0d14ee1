/*
 * Lists, activates and describes the windows of an X11 session by asking the server afresh on each
 * call, and posts keys through m_keys. Window properties are read over m_connection by property()
 * and windows(); facts() gathers what m_monitor needs to name the application. The monitor has a
 * connection of its own, and so has key posting, which is why canSendKeys() checks m_keyDisplay as
 * well. The public window queries check m_connection before they look up an atom.
 */
#include "platform/linux/X11HelperDesk.h"

#include <QThread>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;

X11HelperDesk::X11HelperDesk(const QByteArray& displayName)
    : m_monitor(nullptr, displayName)
    , m_keys(std::make_shared<OwnKeyPosts>())
    , m_keyDisplay(XKeyboard::open() != nullptr)
{
    int screen = 0;
    xcb_connection_t* c =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    // Moves to the screen that xcb_connect() chose from the display name; its root window carries
    // the window lists and receives activation requests.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
}

X11HelperDesk::~X11HelperDesk()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Needs a live m_connection. Each call is a round trip to the server, as nothing is cached here.
uint32_t X11HelperDesk::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

QByteArray X11HelperDesk::property(uint32_t window, uint32_t atom, uint32_t type, uint32_t maxBytes)
{
    if (!m_connection || atom == XCB_ATOM_NONE)
        return {};
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom, type, 0, (maxBytes + 3) / 4),
        &error);
    free(error); // a window that went away tells nothing
    QByteArray bytes;
    if (reply && reply->type != XCB_ATOM_NONE)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return bytes;
}

QList<uint32_t> X11HelperDesk::windows(uint32_t listAtom)
{
    // Room for 4096 windows of 4 bytes each; further ones are left out.
    const QByteArray bytes = property(m_root, listAtom, XCB_ATOM_WINDOW, 4 * 4096);
    QList<uint32_t> list;
    // Stops before an incomplete last entry: 10 bytes would give 2 windows. memcpy() is used
    // because the bytes need not be aligned for a 32-bit read.
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t window = 0;
        memcpy(&window, bytes.constData() + i, 4);
        list << window;
    }
    return list;
}

uint32_t X11HelperDesk::activeWindow()
{
    // This property holds a single window id, so it is read as a list of one. The id may itself be
    // XCB_WINDOW_NONE.
    const QList<uint32_t> active = windows(atom("_NET_ACTIVE_WINDOW"));
    return active.isEmpty() ? uint32_t(XCB_WINDOW_NONE) : active.front();
}

X11FrontAppMonitor::WindowFacts X11HelperDesk::facts(uint32_t window)
{
    X11FrontAppMonitor::WindowFacts facts;
    const QByteArray pid = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 4);
    if (pid.size() == 4) {
        uint32_t value = 0;
        memcpy(&value, pid.constData(), 4);
        facts.pid = value;
    }
    // Splitting an empty property gives one empty part, and value(1) is then empty as well, so a
    // window without a class needs no special case.
    const QList<QByteArray> wmClass =
        property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024).split('\0');
    facts.wmInstance = QString::fromLatin1(wmClass.value(0));
    facts.wmClass = QString::fromLatin1(wmClass.value(1));
    facts.gtkApplicationId =
        QString::fromUtf8(property(window, atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 1024));
    return facts;
}

QList<RunningApp> X11HelperDesk::runningApplications()
{
    QList<RunningApp> apps;
    if (!m_connection)
        return apps;
    for (uint32_t window : windows(atom("_NET_CLIENT_LIST"))) {
        const X11FrontAppMonitor::WindowFacts f = facts(window);
        // A window without process, class or GTK id cannot be tied to an application and is
        // skipped.
        if (f.pid == 0 && f.wmClass.isEmpty() && f.gtkApplicationId.isEmpty())
            continue;
        const RunningApp app = m_monitor.identify(f);
        // An application with several windows is listed once, at the place of its first window.
        if (!app.bundleID.isEmpty() && !apps.contains(app))
            apps << app;
    }
    return apps;
}

bool X11HelperDesk::activate(const RunningApp& app)
{
    if (!m_connection)
        return false;
    // The application's top window: the last of its windows in bottom-to-top order.
    uint32_t target = XCB_WINDOW_NONE;
    // The loop must run to the end, as a later match replaces an earlier one: of the windows A1,
    // B, A2 from bottom to top, A2 is chosen for A.
    for (uint32_t window : windows(atom("_NET_CLIENT_LIST_STACKING")))
        if (m_monitor.identify(facts(window)) == app)
            target = window;
    if (target == XCB_WINDOW_NONE)
        return false;
    // Under EWMH a client asks for activation by a message to the root window, with the
    // substructure masks that let the window manager receive it. The window to activate is named
    // inside the message.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source indication: a pager, acting for the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = activeWindow();
    // A busy window manager now and then lets a request go unanswered: it is sent again until
    // the window is active, for a short while.
    QDeadlineTimer deadline(activationWaitMs);
    for (int attempt = 0;; ++attempt) {
        // Sent on attempts 0, 20, 40 and so on; with 25 ms of sleep between attempts that is about
        // every half second. The attempts in between just check the result.
        if (attempt % 20 == 0) {
            xcb_send_event(m_connection, 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(m_connection);
        }
        // Checked before the deadline, so a window that became active during the last sleep still
        // counts.
        if (activeWindow() == target)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(25);
    }
}

std::optional<RunningApp> X11HelperDesk::frontApplication()
{
    // Answered over the monitor's own connection, so m_connection is not checked.
    return m_monitor.frontmostApplication();
}

std::optional<quint64> X11HelperDesk::frontWindow()
{
    if (!m_connection)
        return std::nullopt;
    const uint32_t window = activeWindow();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    return window;
}

std::optional<QString> X11HelperDesk::frontTitle()
{
    if (!m_connection)
        return std::nullopt;
    const uint32_t window = activeWindow();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // The UTF-8 title of EWMH comes first; the older WM_NAME is the fallback for windows that do
    // not set it.
    QByteArray name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 4096);
    if (name.isEmpty())
        name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 4096);
    if (name.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(name);
}

bool X11HelperDesk::canSendKeys()
{
    return m_connection && m_keyDisplay;
}

void X11HelperDesk::sendKey(const KeyStroke& key)
{
    // The modifiers travel as bits of one value, so control with shift sets both bits next to the
    // key code.
    quint64 flags = 0;
    if (key.control)
        flags |= EventFlags::control;
    if (key.option)
        flags |= EventFlags::option;
    if (key.shift)
        flags |= EventFlags::shift;
    if (key.command)
        flags |= EventFlags::command;
    m_keys.sendKey(key.keyCode, flags);
}

void X11HelperDesk::pause(std::chrono::milliseconds duration)
{
    // Blocks the calling thread, whose event loop handles nothing meanwhile.
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}
