/*
 * Finds the element that has the focus in another application and reads or sets its text
 * selection, through blocking calls bounded by the caller's deadline. bus opens the accessibility
 * connection on demand and installs the focus listener on it; call sends the queries over that
 * connection. focusedElement prefers what the listener recorded, checks that it still holds, and
 * only then asks applications or walks their trees. Ranges that callers see are in UTF-16 units,
 * while most toolkits count code points, so the text methods convert between the two. An empty
 * optional means the answer could not be had, not that it was empty.
 */
#include "platform/linux/AtSpiAccessibility.h"

#include "core/common/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QUuid>

#include <algorithm>
#include <deque>
#include <unistd.h>

namespace {

const QString accessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
const QString textIface = QStringLiteral("org.a11y.atspi.Text");
const QString documentIface = QStringLiteral("org.a11y.atspi.Document");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// AT-SPI states and roles used here (atspi-constants.h).
constexpr int stateActive = 1;
// States are bit numbers, not masks: this one is tested as 1ull << 12, which is 4096, in the 64
// bits that states() puts together. The roles below are plain values.
constexpr int stateFocused = 12;
constexpr int stateShowing = 25;
constexpr quint32 rolePasswordText = 40;
constexpr quint32 roleTerminal = 60;

// Largest tree walked for the focus where neither an event nor a Collection query found it.
constexpr int maxNodes = 2000;
constexpr int collectionMatchAll = 1; // ATSPI_Collection_MATCH_ALL

// The timeout for one blocking call: what is left of the deadline, but at most callTimeoutMs, so a
// silent application holds up a single call no longer than that. An expired deadline gives 0.
int remainingMs(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left < 0) // forever
        return Accessibility::callTimeoutMs;
    return int(std::min<qint64>(left, Accessibility::callTimeoutMs));
}

QDBusMessage method(const AccessibleRef& e, const QString& iface, const QString& name)
{
    return QDBusMessage::createMethodCall(e.service, e.path, iface, name);
}

// A D-Bus value that arrives as a QDBusArgument unless its type is registered.
template <typename T> std::optional<T> demarshal(const QVariant& v)
{
    // A value still in wire form is unpacked with its streaming operator; one that Qt has already
    // turned into a T is taken as it is. Anything else gives nothing, not a default-made T that
    // would look like an answer.
    if (v.canConvert<QDBusArgument>()) {
        T out;
        v.value<QDBusArgument>() >> out;
        return out;
    }
    if (v.canConvert<T>())
        return v.value<T>();
    return std::nullopt;
}

} // namespace

// Walks the string one code point at a time and returns the UTF-16 offset reached. For "a", an
// emoji and "b" (4 units), 2 code points give 1 + 2 = 3 units. Asking for 4 code points runs off
// the end after the third and gives nothing, which selectedRange uses to detect offsets past the
// text.
std::optional<qsizetype> AtSpiAccessibility::utf16Length(const QString& s, qint64 codePoints)
{
    qsizetype i = 0;
    for (qint64 n = 0; n < codePoints; ++n) {
        if (i >= s.size())
            return std::nullopt;
        // A surrogate without its partner counts as one code point of one unit, so broken text
        // still moves the walk forward.
        const bool pair =
            s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return i;
}

// The inverse of utf16Length: how many code points the first `units` units hold. For "a", an emoji
// and "b", 3 units give 2 code points.
std::optional<qint64> AtSpiAccessibility::codePointCount(const QString& s, qsizetype units)
{
    if (units < 0 || units > s.size())
        return std::nullopt;
    qint64 n = 0;
    for (qsizetype i = 0; i < units; ++n) {
        const bool pair =
            s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
        // The offset falls between the halves of a pair, as 2 units do in that example. No code
        // point offset stands for it, so there is no answer instead of a rounded one.
        if (pair && i + 2 > units)
            return std::nullopt;
        i += pair ? 2 : 1;
    }
    return n;
}

// Records only the gain of a focus (detail 1), one path per bus name, a newer one replacing the
// older. A loss is ignored, so a recorded path may be out of date and must pass stillFocused
// before use.
void AtSpiFocusListener::stateChanged(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != u"focused" || args.at(1).toInt() != 1)
        return;
    focusedPath.insert(message.service(), message.path());
    lastService = message.service();
}

// Changes only which application was active last. That application may have no recorded path yet,
// in which case focusedElement goes on to search.
void AtSpiFocusListener::windowActivated(const QDBusMessage& message)
{
    lastService = message.service();
}

// The random part of the name gives this object a connection of its own, which bus and the
// destructor can drop by name without touching another user's. The queued call has the listener as
// its context, so Qt discards it if the listener is destroyed first.
AtSpiAccessibility::AtSpiAccessibility(std::function<std::optional<qint64>()> frontPid)
    : m_connectionName(QStringLiteral("ombrix-a11y-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_frontPid(std::move(frontPid))
{
    // Listening starts once the event loop runs, so a launch never waits on the bus; focus
    // changes from then on are known before the first insertion asks.
    QMetaObject::invokeMethod(
        &m_listener, [this] { bus(QDeadlineTimer(Accessibility::callTimeoutMs)); },
        Qt::QueuedConnection);
}

// Hooks the listener to the two signals and tells the registry that somebody wants them. Both
// halves are needed: the match rules alone bring nothing from applications that have not been told
// of a listener. Runs once per connection; bus resets the flag when it makes a new one.
void AtSpiAccessibility::listen(QDBusConnection& c)
{
    if (m_listening)
        return;
    m_listening = true;
    m_hooks.connect(c, QStringLiteral("org.a11y.atspi.Event.Object"),
                    QStringLiteral("StateChanged"), &m_listener, SLOT(stateChanged(QDBusMessage)));
    m_hooks.connect(c, QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Activate"),
                    &m_listener, SLOT(windowActivated(QDBusMessage)));
    // Applications send only the events some listener registered for; no answer is awaited.
    for (const QString& event :
         {QStringLiteral("object:state-changed:focused"), QStringLiteral("window:activate")}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(registry, QStringLiteral("/org/a11y/atspi/registry"),
                                           registry, QStringLiteral("RegisterEvent"));
        m << event << QStringList() << QString();
        c.send(m);
    }
}

// m_connected is set even when the attempt to connect failed, so a dead connection registered
// under the name is dropped too.
AtSpiAccessibility::~AtSpiAccessibility()
{
    if (m_connected)
        m_hooks.disconnectFromBus(m_connectionName);
}

// Returns the live accessibility connection or makes a new one. The address comes from
// AT_SPI_BUS_ADDRESS when that is set, otherwise from the session bus, which costs a blocking
// call. Nothing is returned when no address or connection can be had; the next call tries again.
std::optional<QDBusConnection> AtSpiAccessibility::bus(const QDeadlineTimer& deadline)
{
    if (m_connected) {
        QDBusConnection c(m_connectionName);
        if (c.isConnected())
            return c;
        m_hooks.disconnectFromBus(m_connectionName); // the bus went away: find it anew
        m_connected = false;
    }
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(m, QDBus::Block, remainingMs(deadline));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        address = reply.arguments().first().toString();
    }
    QDBusConnection c = QDBusConnection::connectToBus(address, m_connectionName);
    // Set before the check below: Qt keeps the name registered even for a failed connection, and
    // connectToBus would hand that one back. With the flag set, the next call disconnects the name
    // first and makes a fresh attempt.
    m_connected = true;
    if (!c.isConnected())
        return std::nullopt;
    // Bus names are handed out by one bus and mean nothing on another, so recorded paths and
    // process ids keyed by them must go before listen fills them anew.
    if (m_listening) { // a new bus: what the old one told is gone
        m_listening = false;
        m_listener.focusedPath.clear();
        m_listener.lastService.clear();
        m_pids.clear();
    }
    listen(c);
    return c;
}

// The one way out to the accessibility bus for the queries below. An error reply, a timeout, a
// missing bus and a spent deadline all become an empty result, so callers need a single check. The
// deadline is tested again after bus, since connecting may have used up the time.
std::optional<QDBusMessage> AtSpiAccessibility::call(const QDBusMessage& message,
                                                     const QDeadlineTimer& deadline)
{
    if (deadline.hasExpired())
        return std::nullopt;
    const std::optional<QDBusConnection> c = bus(deadline);
    if (!c || deadline.hasExpired())
        return std::nullopt;
    QElapsedTimer took;
    took.start();
    QDBusMessage reply = c->call(message, QDBus::Block, remainingMs(deadline));
    // Kept in microseconds and counting failed calls as well, since a timeout is the longest wait
    // there is; 2,500,000 ns is recorded as 2500.
    m_longestCallUs = std::max(m_longestCallUs, took.nsecsElapsed() / 1000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}

// Reads the IsEnabled property from the session bus rather than through call, so the answer does
// not depend on an accessibility connection. No answer in time counts as not enabled.
bool AtSpiAccessibility::isTrusted(const QDeadlineTimer& deadline)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    m << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    if (deadline.hasExpired())
        return false;
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(m, QDBus::Block, remainingMs(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps its value in a D-Bus variant, which has to be opened before the boolean
    // can be read.
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool AtSpiAccessibility::enable(const QDeadlineTimer& deadline)
{
    // The session's accessibility switch: the same property a desktop's settings flip.
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    m << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
      << QVariant::fromValue(QDBusVariant(true));
    if (deadline.hasExpired())
        return false;
    const qint64 left = deadline.remainingTime();
    // Switching on has a limit of its own in place of callTimeoutMs. A negative remainder means
    // the deadline never expires, so the limit alone applies; otherwise the shorter of the two
    // does.
    const int timeout = int(left < 0 ? switchTimeoutMs : std::min<qint64>(left, switchTimeoutMs));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(logApp) << "accessibility could not be switched on:" << reply.errorMessage();
        return false;
    }
    return true;
}

// An empty list means the element has no children, while no result means it could not be asked or
// answered with another type. Asked of the registry's root, the same call lists the running
// accessible applications.
std::optional<QList<AccessibleRef>> AtSpiAccessibility::children(const AccessibleRef& element,
                                                                 const QDeadlineTimer& deadline)
{
    const auto reply =
        call(method(element, accessibleIface, QStringLiteral("GetChildren")), deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    const QVariant v = reply->arguments().first();
    if (!v.canConvert<QDBusArgument>())
        return std::nullopt;
    return references(v);
}

// Unpacks an array of (bus name, object path) pairs. The begin and end calls must follow the wire
// layout exactly, because a QDBusArgument is read as a stream. The caller makes sure that the
// variant holds one.
QList<AccessibleRef> AtSpiAccessibility::references(const QVariant& answer)
{
    const QDBusArgument arg = answer.value<QDBusArgument>();
    QList<AccessibleRef> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out.append({service, path.path()});
    }
    arg.endArray();
    return out;
}

// The state set arrives as 32-bit words, low word first, and is joined into one value in which
// state n is bit n. State 25 is bit 25 of the first word; a state 33 would be bit 1 of the second.
std::optional<quint64> AtSpiAccessibility::states(const AccessibleRef& element,
                                                  const QDeadlineTimer& deadline)
{
    const auto reply = call(method(element, accessibleIface, QStringLiteral("GetState")), deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    const auto words = demarshal<QList<uint>>(reply->arguments().first());
    if (!words || words->isEmpty())
        return std::nullopt;
    // A reply of a single word is accepted, its upper 32 states reading as unset.
    return quint64(words->at(0)) | (words->size() > 1 ? quint64(words->at(1)) << 32 : 0);
}

// Reads one property of an element's interface and takes the value out of the variant that
// Properties.Get puts around it. An interface the element lacks gives an error reply and thus no
// result.
std::optional<QVariant> AtSpiAccessibility::property(const AccessibleRef& element,
                                                     const QString& interface, const QString& name,
                                                     const QDeadlineTimer& deadline)
{
    QDBusMessage m =
        method(element, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    m << interface << name;
    const auto reply = call(m, deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    return reply->arguments().first().value<QDBusVariant>().variant();
}

std::optional<AccessibleRef> AtSpiAccessibility::focusedElement(const QDeadlineTimer& deadline)
{
    // Done before the records are looked at: when the old bus is gone, this clears what it told,
    // so no path from it is tried below.
    if (!bus(deadline))
        return std::nullopt;
    // Focus events that arrived since the event loop last ran are taken in first.
    QCoreApplication::sendPostedEvents(&m_listener);
    const std::optional<qint64> front = m_frontPid ? m_frontPid() : std::nullopt;
    // With a front process known, its answer is final, even an empty one: a focus claimed by some
    // application in the background is not a substitute.
    if (front && *front > 0)
        return focusOfProcess(*front, deadline);
    // No front window to go by: the application that reported a focus last.
    const QString last = m_listener.lastService;
    if (!last.isEmpty()) {
        const AccessibleRef tracked{last, m_listener.focusedPath.value(last)};
        // The process id is cached after the first answer. One that cannot be read does not equal
        // our own and lets the element through to the focus check.
        if (!tracked.path.isEmpty() && servicePid(last, deadline) != qint64(::getpid()) &&
            stillFocused(tracked, deadline))
            return tracked;
    }
    return searchedFocus(deadline);
}

// Asks the element itself, which also weeds out recorded elements that no longer exist: they give
// no state and so count as unfocused.
bool AtSpiAccessibility::stillFocused(const AccessibleRef& element, const QDeadlineTimer& deadline)
{
    const auto s = states(element, deadline);
    return s && (*s & (1ull << stateFocused));
}

// Caches the process id per bus name, because focusOfProcess compares it for many names on every
// lookup. A failure is not stored, so it is tried again next time. bus empties the cache with each
// new connection.
std::optional<qint64> AtSpiAccessibility::servicePid(const QString& service,
                                                     const QDeadlineTimer& deadline)
{
    if (const auto it = m_pids.constFind(service); it != m_pids.cend())
        return *it;
    const auto pid = processId({service, rootPath}, deadline);
    if (!pid)
        return std::nullopt;
    m_pids.insert(service, *pid);
    return *pid;
}

// Goes from the cheapest source to the dearest: the recorded path with one state query, then a
// Collection query the application answers itself, then a walk of its active window with several
// calls per node.
std::optional<AccessibleRef> AtSpiAccessibility::focusOfProcess(qint64 pid,
                                                                const QDeadlineTimer& deadline)
{
    // Our own process answers on its GUI thread, which is the one waiting here.
    if (pid == qint64(::getpid()))
        return std::nullopt;
    // The element the front application reported last, when it still holds the focus.
    for (auto it = m_listener.focusedPath.cbegin(); it != m_listener.focusedPath.cend(); ++it) {
        if (servicePid(it.key(), deadline) == pid) {
            const AccessibleRef tracked{it.key(), it.value()};
            // A recorded path that lost the focus does not end the search, as the process may own
            // further bus names or have moved its focus without an event.
            if (stillFocused(tracked, deadline))
                return tracked;
        }
    }
    // Nothing known yet: ask that application alone.
    const auto apps = children({registry, rootPath}, deadline);
    if (!apps)
        return std::nullopt;
    for (const AccessibleRef& app : *apps) {
        // Applications with an unknown process id are passed over too, since an empty optional
        // differs from any number.
        if (servicePid(app.service, deadline) != pid)
            continue;
        if (auto focus = collectionFocus(app.service, deadline)) {
            // Remembered as if an event had told it, so the next lookup needs only the state
            // check. The result of the walk below is not recorded.
            m_listener.focusedPath.insert(app.service, focus->path);
            return focus;
        }
        // A toolkit without Collection: its active window is walked.
        if (auto focus = activeWindowFocus(app, deadline))
            return focus;
        if (deadline.hasExpired())
            break;
    }
    return std::nullopt;
}

// Sends one Collection query to the application's root, so the search runs inside that process
// instead of costing a round trip per node. No result means either no match or a toolkit that
// lacks the interface; the caller goes on to the walk in both cases.
std::optional<AccessibleRef> AtSpiAccessibility::collectionFocus(const QString& service,
                                                                 const QDeadlineTimer& deadline)
{
    // The first object in the application with the focused state, found by the application.
    QDBusArgument rule;
    rule.beginStructure();
    // The fields have to stand in the order and with the types of the protocol's match rule:
    // states, attributes, roles and interfaces, each followed by its match kind, then the invert
    // flag. Only the states are filled: bit 12 of the first word, 4096, with 0 as the second word.
    rule << QList<int>{int(1u << stateFocused), 0} << collectionMatchAll << QMap<QString, QString>()
         << collectionMatchAll << QList<int>() << collectionMatchAll << QStringList()
         << collectionMatchAll << false;
    rule.endStructure();
    QDBusMessage m = method({service, rootPath}, QStringLiteral("org.a11y.atspi.Collection"),
                            QStringLiteral("GetMatches"));
    // The 1 limits the answer to a single match.
    m.setArguments({QVariant::fromValue(rule), 0u, 1, true});
    const auto reply = call(m, deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    const QVariant v = reply->arguments().first();
    if (!v.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    std::optional<AccessibleRef> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> name >> path;
        arg.endStructure();
        // The array is read to its end though only the first entry is kept, so that endArray meets
        // the stream where it expects it.
        if (!out)
            out = AccessibleRef{name, path.path()};
    }
    arg.endArray();
    return out;
}

// The last resort, with neither a front process nor a usable record: walks the active window of
// each application in turn and takes the first focus found. This can be slow, so the deadline is
// looked at after every application.
std::optional<AccessibleRef> AtSpiAccessibility::searchedFocus(const QDeadlineTimer& deadline)
{
    const auto apps = children({registry, rootPath}, deadline);
    if (!apps)
        return std::nullopt;
    for (const AccessibleRef& app : *apps) {
        // Our own process answers on its GUI thread, which is the one waiting here.
        if (processId(app, deadline) == qint32(::getpid()))
            continue;
        if (auto focus = activeWindowFocus(app, deadline))
            return focus;
        if (deadline.hasExpired())
            break;
    }
    return std::nullopt;
}

// Finds the location of the document shown by the given process. Only the first application entry
// with that process id is looked at: whatever its windows give, including nothing, is the result.
std::optional<QString> AtSpiAccessibility::focusedDocument(qint32 pid,
                                                           const QDeadlineTimer& deadline)
{
    const auto apps = children({registry, rootPath}, deadline);
    if (!apps)
        return std::nullopt;
    for (const AccessibleRef& app : *apps) {
        if (processId(app, deadline) != pid) {
            if (deadline.hasExpired())
                break;
            continue;
        }
        const auto windows = children(app, deadline);
        if (!windows)
            return std::nullopt;
        // The active window; without a window manager none may be, and the caller knows the
        // application is in front, so its first window on screen stands in.
        std::optional<AccessibleRef> shown;
        for (const AccessibleRef& window : *windows) {
            const auto s = states(window, deadline);
            // The first active window decides at once, even if an earlier one was noted as
            // showing. A window whose state cannot be read is neither active nor showing.
            if (s && (*s & (1ull << stateActive)))
                return documentIn(window, deadline);
            if (s && (*s & (1ull << stateShowing)) && !shown)
                shown = window;
        }
        return shown ? documentIn(*shown, deadline) : std::nullopt;
    }
    return std::nullopt;
}

// The first document of the window, outermost first, that names its location.
std::optional<QString> AtSpiAccessibility::documentIn(const AccessibleRef& window,
                                                      const QDeadlineTimer& deadline)
{
    // A queue makes the walk breadth first, so a page is met before the documents embedded in it.
    // maxNodes and the deadline both bound the walk, because another application's tree may be
    // huge or slow.
    std::deque<AccessibleRef> queue{window};
    for (int visited = 0; !queue.empty() && visited < maxNodes; ++visited) {
        const AccessibleRef node = queue.front();
        queue.pop_front();
        const auto interfaces =
            call(method(node, accessibleIface, QStringLiteral("GetInterfaces")), deadline);
        const auto names = interfaces && !interfaces->arguments().isEmpty()
                               ? demarshal<QStringList>(interfaces->arguments().first())
                               : std::nullopt;
        if (names && names->contains(documentIface)) {
            // DocURL is asked first and URI only when it gave nothing, since toolkits differ in
            // the attribute name. A document with neither is treated like any other node, and its
            // children are still searched.
            for (const char* name : {"DocURL", "URI"}) {
                QDBusMessage m = method(node, documentIface, QStringLiteral("GetAttributeValue"));
                m << QString::fromLatin1(name);
                const auto reply = call(m, deadline);
                if (reply && !reply->arguments().isEmpty()) {
                    const QString value = reply->arguments().first().toString();
                    if (!value.isEmpty())
                        return value;
                }
            }
        }
        const auto s = states(node, deadline);
        // Hidden branches, such as tabs in the background, are not entered. The window itself is
        // exempt because the caller already chose it. A node whose state is unreadable is still
        // entered, unlike in focusIn.
        if (s && !(*s & (1ull << stateShowing)) && node != window)
            continue;
        if (const auto kids = children(node, deadline))
            queue.insert(queue.end(), kids->begin(), kids->end());
        if (deadline.hasExpired())
            break;
    }
    return std::nullopt;
}

// The focused element inside the application's active window, found by walking it.
std::optional<AccessibleRef> AtSpiAccessibility::activeWindowFocus(const AccessibleRef& app,
                                                                   const QDeadlineTimer& deadline)
{
    // More than one window may claim to be active, so a window without a focused element does not
    // end the search.
    const auto windows = children(app, deadline);
    if (!windows)
        return std::nullopt;
    for (const AccessibleRef& window : *windows) {
        const auto s = states(window, deadline);
        if (s && (*s & (1ull << stateActive))) {
            if (auto focus = focusIn(window, deadline))
                return focus;
        }
    }
    return std::nullopt;
}

// Breadth first under the same bounds as documentIn, but with the state read before anything else,
// as it alone decides whether the node is the answer, a dead end or to be opened.
std::optional<AccessibleRef> AtSpiAccessibility::focusIn(const AccessibleRef& window,
                                                         const QDeadlineTimer& deadline)
{
    std::deque<AccessibleRef> queue{window};
    for (int visited = 0; !queue.empty() && visited < maxNodes; ++visited) {
        const AccessibleRef node = queue.front();
        queue.pop_front();
        const auto s = states(node, deadline);
        // Without a state the node can be neither matched nor judged visible, so its whole branch
        // is left out.
        if (!s)
            continue;
        if (*s & (1ull << stateFocused))
            return node;
        if (!(*s & (1ull << stateShowing)) && node != window)
            continue; // hidden parts hold no focus
        if (const auto kids = children(node, deadline))
            queue.insert(queue.end(), kids->begin(), kids->end());
        if (deadline.hasExpired())
            break;
    }
    return std::nullopt;
}

// Tells apart just the two roles that have a value of their own here. A role that was read but is
// neither becomes other, while a failed call gives no result, so a caller can tell an ordinary
// element from an unknown one.
std::optional<Accessibility::Role> AtSpiAccessibility::role(const AccessibleRef& element,
                                                            const QDeadlineTimer& deadline)
{
    const auto reply = call(method(element, accessibleIface, QStringLiteral("GetRole")), deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    switch (reply->arguments().first().toUInt()) {
    case rolePasswordText:
        return Role::passwordText;
    case roleTerminal:
        return Role::terminal;
    default:
        return Role::other;
    }
}

// Asks the bus daemon who owns the connection, not the application, so it works even while the
// application itself is not answering. A name that has left the bus gives an error and thus no
// result.
std::optional<qint32> AtSpiAccessibility::processId(const AccessibleRef& element,
                                                    const QDeadlineTimer& deadline)
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    m << element.service;
    const auto reply = call(m, deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    return qint32(reply->arguments().first().toUInt());
}

// Tells in which unit the application counts text offsets, by the toolkit name on its root object.
// The answer is cached per bus name. A failed query is not cached and gives no result, so callers
// stop instead of guessing a unit, which would shift every offset behind an emoji.
std::optional<bool> AtSpiAccessibility::countsUtf16(const AccessibleRef& element,
                                                    const QDeadlineTimer& deadline)
{
    if (const auto it = m_utf16Services.constFind(element.service); it != m_utf16Services.cend())
        return *it;
    const auto name =
        property({element.service, rootPath}, QStringLiteral("org.a11y.atspi.Application"),
                 QStringLiteral("ToolkitName"), deadline);
    if (!name)
        return std::nullopt;
    // Qt's bridge counts offsets in UTF-16 units where AT-SPI means code points.
    const bool utf16 = name->toString() == u"Qt";
    m_utf16Services.insert(element.service, utf16);
    return utf16;
}

// Passes the offsets on in the application's own unit, without conversion. Callers either hold
// offsets the application gave them or ask for a prefix known to be long enough.
std::optional<QString> AtSpiAccessibility::rawText(const AccessibleRef& element, qint64 start,
                                                   qint64 end, const QDeadlineTimer& deadline)
{
    QDBusMessage m = method(element, textIface, QStringLiteral("GetText"));
    m << int(start) << int(end);
    const auto reply = call(m, deadline);
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    return reply->arguments().first().toString();
}

// Gives the first selection, or the caret as a range of length 0, in UTF-16 units. Take a text of
// an emoji and "b" with "b" selected: an application counting code points says 1 to 2, the prefix
// up to 2 is 3 units long, and the result is location 2, length 1.
std::optional<TextRange> AtSpiAccessibility::selectedRange(const AccessibleRef& element,
                                                           const QDeadlineTimer& deadline)
{
    qint64 start = -1, end = -1;
    const auto n = call(method(element, textIface, QStringLiteral("GetNSelections")), deadline);
    if (!n || n->arguments().isEmpty())
        return std::nullopt; // no text interface
    if (n->arguments().first().toInt() > 0) {
        QDBusMessage m = method(element, textIface, QStringLiteral("GetSelection"));
        m << 0;
        const auto sel = call(m, deadline);
        if (!sel || sel->arguments().size() < 2)
            return std::nullopt;
        start = sel->arguments().at(0).toInt();
        end = sel->arguments().at(1).toInt();
        // The ends may come in either order, as when the user selected backwards; the length
        // computed below must not be negative.
        if (start > end)
            std::swap(start, end);
    } else {
        const auto caret = property(element, textIface, QStringLiteral("CaretOffset"), deadline);
        if (!caret)
            return std::nullopt;
        start = end = caret->toInt();
    }
    // A negative offset means the application has no caret to report, which is not the same as a
    // caret at 0.
    if (start < 0)
        return std::nullopt;
    // With start no greater than end, both are 0 here. Zero is the same in either unit, so two
    // calls are saved.
    if (end == 0)
        return TextRange{0, 0};
    const auto utf16 = countsUtf16(element, deadline);
    const auto prefix = rawText(element, 0, end, deadline);
    if (!utf16 || !prefix)
        return std::nullopt;
    if (*utf16) {
        // The offsets are already in the wanted unit. The prefix is fetched all the same, as a
        // shorter one shows that the reported end lies beyond the text.
        if (prefix->size() < end)
            return std::nullopt; // a caret past the text
        return TextRange{start, end - start};
    }
    // Both ends are converted within the one prefix, which reaches up to the end and so holds the
    // start too.
    const auto location = utf16Length(*prefix, start);
    const auto endUnits = utf16Length(*prefix, end);
    if (!location || !endUnits)
        return std::nullopt; // a caret past the text
    return TextRange{*location, *endUnits - *location};
}

// Gives the text just before the caret or before the start of the selection, or says that there is
// none because it stands at the beginning. Unlike selectedRange it needs no unit conversion, since
// the offsets go back to the application that gave them and no position is returned.
std::optional<CaretContext> AtSpiAccessibility::caretContext(const AccessibleRef& element,
                                                             int maxCharacters,
                                                             const QDeadlineTimer& deadline)
{
    qint64 start = -1;
    const auto n = call(method(element, textIface, QStringLiteral("GetNSelections")), deadline);
    if (!n || n->arguments().isEmpty())
        return std::nullopt; // no text interface
    if (n->arguments().first().toInt() > 0) {
        QDBusMessage m = method(element, textIface, QStringLiteral("GetSelection"));
        m << 0;
        const auto sel = call(m, deadline);
        if (!sel || sel->arguments().size() < 2)
            return std::nullopt;
        // The smaller offset is the start, whichever way the selection was made.
        start = std::min(sel->arguments().at(0).toInt(), sel->arguments().at(1).toInt());
    } else {
        const auto caret = property(element, textIface, QStringLiteral("CaretOffset"), deadline);
        if (!caret)
            return std::nullopt;
        start = caret->toInt();
    }
    if (start < 0)
        return std::nullopt;
    // Answered without reading text: nothing stands before offset 0. Further on, the window is cut
    // at the beginning of the text: with maxCharacters 50, a caret at 120 reads 70 to 120 and one
    // at 30 reads 0 to 30.
    if (start == 0)
        return CaretContext{true, {}};
    // Offsets count code points (UTF-16 units for Qt): either way a window of N offsets holds
    // at least the last N/2 characters, and the window alone is read.
    const auto before =
        rawText(element, std::max<qint64>(0, start - maxCharacters), start, deadline);
    if (!before)
        return std::nullopt;
    return CaretContext{false, *before};
}

// Reads a range given in UTF-16 units without asking which unit the application counts in. It
// fetches a prefix that is long enough in either unit and cuts the range out locally. For an
// emoji, "b" and "c" with location 2 and length 1, 3 code points bring 4 units, and the cut gives
// "b".
std::optional<QString> AtSpiAccessibility::text(const AccessibleRef& element, TextRange range,
                                                const QDeadlineTimer& deadline)
{
    if (range.location < 0 || range.length < 0)
        return std::nullopt;
    const qint64 endUnits = range.location + range.length;
    if (endUnits == 0)
        return QString();
    // The first N code points span at least N UTF-16 units, so they hold the range.
    const auto prefix = rawText(element, 0, endUnits, deadline);
    // A prefix shorter than the range's end means that the range reaches past the text; it is
    // refused, not shortened.
    if (!prefix || prefix->size() < endUnits)
        return std::nullopt;
    return prefix->mid(range.location, range.length);
}

// Selects a range given in UTF-16 units, or places the caret when its length is 0. True only when
// the application itself answered that it did so. Everything that can fail before that, such as an
// unknown unit or a range that cannot be converted, leaves the selection untouched.
bool AtSpiAccessibility::setSelection(const AccessibleRef& element, TextRange range,
                                      const QDeadlineTimer& deadline)
{
    if (range.location < 0 || range.length < 0)
        return false;
    qint64 start = range.location;
    qint64 end = range.location + range.length;
    const auto utf16 = countsUtf16(element, deadline);
    if (!utf16)
        return false;
    // Applications counting UTF-16 units take the range as it is, and an end of 0 needs no
    // conversion. Otherwise the ends are counted in code points: for an emoji, "b" and "c", units
    // 2 to 3 become 1 to 2. An end past the text or inside a surrogate pair is refused.
    if (!*utf16 && end > 0) {
        // The first N code points span at least N UTF-16 units, so they hold the range.
        const auto prefix = rawText(element, 0, end, deadline);
        if (!prefix)
            return false;
        const auto startPoints = codePointCount(*prefix, range.location);
        const auto endPoints = codePointCount(*prefix, range.location + range.length);
        if (!startPoints || !endPoints)
            return false;
        start = *startPoints;
        end = *endPoints;
    }
    // A reply alone is not enough: the text interface answers with a boolean, and false means the
    // application refused.
    const auto answeredTrue = [&](const QDBusMessage& m) {
        const auto reply = call(m, deadline);
        return reply && !reply->arguments().isEmpty() && reply->arguments().first().toBool();
    };
    // An empty range moves the caret through a call of its own and does not ask about selections.
    if (start == end) {
        QDBusMessage m = method(element, textIface, QStringLiteral("SetCaretOffset"));
        m << int(start);
        return answeredTrue(m);
    }
    const auto n = call(method(element, textIface, QStringLiteral("GetNSelections")), deadline);
    if (!n || n->arguments().isEmpty())
        return false; // no text interface
    // An element without a selection has none to change: it gets a new one.
    QDBusMessage m;
    // SetSelection changes the selection with index 0, the same one that selectedRange reads.
    // AddSelection takes no index, so its arguments are the two offsets alone.
    if (n->arguments().first().toInt() > 0) {
        m = method(element, textIface, QStringLiteral("SetSelection"));
        m << 0 << int(start) << int(end);
    } else {
        m = method(element, textIface, QStringLiteral("AddSelection"));
        m << int(start) << int(end);
    }
    return answeredTrue(m);
}
