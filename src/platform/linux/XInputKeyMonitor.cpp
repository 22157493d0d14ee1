/*
 * Turns the X server's raw key and button events into KeyMonitor events and passes them to one
 * handler on a dedicated thread. start() sets up the connection on the caller's thread, then gives
 * it to a Worker that lives on the new one, where a socket notifier wakes drain() and handle()
 * runs each event through the translator. From then on the caller reaches the worker only through
 * blocking calls queued to that thread, so the display, translator and handler need no lock. After
 * stop(), start() returns false.
 */
#include "platform/linux/XInputKeyMonitor.h"

#include "core/common/Log.h"
#include "platform/SystemClock.h"
#include "platform/linux/RawKeyTranslator.h"
#include "platform/linux/XConnection.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

class XInputKeyMonitor::Worker : public QObject
{
public:
    Worker(XDisplayPtr display, int opcode, int xkbEvent, std::shared_ptr<OwnKeyPosts> posts,
           Handler handler)
        : m_display(std::move(display))
        , m_opcode(opcode)
        , m_xkbEvent(xkbEvent)
        , m_translator(std::move(posts))
        , m_handler(std::move(handler))
    {
        // Runs on the thread that called start(), before the worker is moved. The events were
        // selected earlier, so a key that changes around this snapshot is also waiting in the
        // queue and not missed.
        Display* d = m_display.get();
        m_translator.setKeymap(XKeyboard::keymap(d));
        m_translator.setXTestKeyboards(XKeyboard::xtestKeyboards(d));
        m_translator.setKeysDown(XKeyboard::keysDown(d));
    }

    // On the monitor's thread.
    void run()
    {
        // Created here and not in the constructor, because a notifier must belong to the thread
        // whose event loop serves it.
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display.get()),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
        drain(); // events that arrived before the notifier existed
    }

    // Runs on the monitor's thread. The notifier goes before the display, whose closing frees the
    // descriptor it watches.
    void finish()
    {
        m_handler = nullptr;
        m_notifier.reset();
        m_display.reset();
    }

    // Events are still read and translated afterwards, so the translator keeps up with the
    // keyboard; only delivery ends.
    void dropHandler() { m_handler = nullptr; }

private:
    void drain()
    {
        Display* d = m_display.get();
        // XPending also reads what the socket holds; Xlib may have queued events already,
        // which the socket would never signal again.
        while (XPending(d) > 0) {
            XEvent ev;
            XNextEvent(d, &ev);
            handle(ev);
        }
        // A server gone leaves its socket readable for good: stop listening to it.
        if (XKeyboard::lost(d))
            m_notifier->setEnabled(false);
    }

    void handle(XEvent& ev)
    {
        Display* d = m_display.get();
        if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            m_translator.setKeymap(XKeyboard::keymap(d));
            return;
        }
        // With XKB in use the server reports layout changes as XKB events only.
        if (m_xkbEvent >= 0 && ev.type == m_xkbEvent) {
            // All XKB events share one event type; the kind is in xkb_type.
            const auto& any = reinterpret_cast<const XkbAnyEvent&>(ev);
            if (any.xkb_type == XkbMapNotify || any.xkb_type == XkbNewKeyboardNotify) {
                XkbRefreshKeyboardMapping(reinterpret_cast<XkbMapNotifyEvent*>(&ev));
                m_translator.setKeymap(XKeyboard::keymap(d));
            }
            return;
        }
        // Extension events share the type GenericEvent, and the opcode picks out XInput's. Once
        // XGetEventData succeeds, XFreeEventData must follow, so the cases below break instead of
        // returning.
        XGenericEventCookie& cookie = ev.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != m_opcode ||
            !XGetEventData(d, &cookie))
            return;
        const double now = systemUptime();
        std::optional<KeyMonitor::Event> out;
        switch (cookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
        case XI_RawButtonPress: {
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            const auto type = cookie.evtype == XI_RawKeyPress ? RawKeyTranslator::Raw::keyPress
                              : cookie.evtype == XI_RawKeyRelease
                                  ? RawKeyTranslator::Raw::keyRelease
                                  : RawKeyTranslator::Raw::buttonPress;
            // detail is the key code or button number. sourceid names the slave device the event
            // came from, which can be matched against the XTest keyboards' ids.
            out = m_translator.translate(type, quint32(raw->detail), raw->sourceid, now);
            break;
        }
        case XI_HierarchyChanged:
            // Devices that come and go can change the ids, so the list is read anew.
            m_translator.setXTestKeyboards(XKeyboard::xtestKeyboards(d));
            break;
        default:
            break;
        }
        XFreeEventData(d, &cookie);
        if (out && m_handler)
            m_handler(*out);
    }

    XDisplayPtr m_display;
    int m_opcode;
    // The first event code of XKB, or -1 when the server lacks it.
    int m_xkbEvent;
    RawKeyTranslator m_translator;
    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

XInputKeyMonitor::XInputKeyMonitor(std::shared_ptr<OwnKeyPosts> posts)
    : m_posts(std::move(posts))
{}

XInputKeyMonitor::~XInputKeyMonitor()
{
    stop();
}

void XInputKeyMonitor::stop()
{
    // Set even when no thread was ever started, so that a later start() is refused too.
    m_stopped = true;
    m_running = false;
    if (!m_thread)
        return;
    // Waits for the worker's event loop, so calling this from the handler, on the monitor's own
    // thread, would deadlock.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->finish(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // After wait() nothing runs in the worker any more, so this thread may delete it.
    delete m_worker;
    m_worker = nullptr;
    m_thread.reset();
    qCInfo(logApp) << "key monitor stopped";
}

void XInputKeyMonitor::remove(const void* owner)
{
    // A call from anyone but the current owner leaves the handler in place.
    if (!m_thread || owner != m_owner)
        return;
    m_owner = nullptr;
    // The handler runs on the monitor's thread only: once this call has run there, it does
    // not run again.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->dropHandler(); }, Qt::BlockingQueuedConnection);
}

bool XInputKeyMonitor::start(const void* owner, Handler handler)
{
    if (m_stopped)
        return false;
    if (m_running)
        return true;
    XDisplayPtr display = XKeyboard::open();
    if (!display)
        return false;
    Display* d = display.get();
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error))
        return false;
    // Raw events reach a root-window selection without a grab from version 2.1 on.
    int major = 2, minor = 2;
    // The server answers with the version it will speak, at most the 2.2 asked for: 2.0 is refused
    // here, 2.1 is enough.
    if (XIQueryVersion(d, &major, &minor) != Success || (major == 2 && minor < 1))
        return false;

    unsigned char rawBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(rawBits, XI_RawKeyPress);
    XISetMask(rawBits, XI_RawKeyRelease);
    XISetMask(rawBits, XI_RawButtonPress);
    unsigned char hierarchyBits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchyBits, XI_HierarchyChanged);
    // Keys and buttons are selected on the master devices, so a press is not reported a second
    // time for its slave. Hierarchy changes can be selected for all devices only.
    XIEventMask masks[2] = {{XIAllMasterDevices, int(sizeof rawBits), rawBits},
                            {XIAllDevices, int(sizeof hierarchyBits), hierarchyBits}};
    if (XISelectEvents(d, DefaultRootWindow(d), masks, 2) != Success)
        return false;
    int xkbEvent = -1, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(d, nullptr, &xkbEvent, &xkbError, &xkbMajor, &xkbMinor)) {
        const unsigned long which = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
        XkbSelectEvents(d, XkbUseCoreKbd, which, which);
    } else {
        xkbEvent = -1;
    }
    // Makes the server take the selections before the worker reads the keyboard state; False keeps
    // events already queued.
    XSync(d, False);

    m_worker = new Worker(std::move(display), opcode, xkbEvent, m_posts, std::move(handler));
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("dev.ombrix.hotkey"));
    m_worker->moveToThread(m_thread.get());
    // With the worker as context, run() executes on the new thread, where the worker now lives.
    QObject::connect(m_thread.get(), &QThread::started, m_worker, [w = m_worker] { w->run(); });
    m_thread->start(QThread::HighestPriority);
    m_owner = owner;
    m_running = true;
    qCInfo(logApp) << "key monitor started";
    return true;
}
