/*
 * Follows which application is in front through events on the accessibility bus, and answers
 * queries about it with blocking calls there. An event slot passes the sender's bus name to
 * activated() or deactivated(), which keep the active name; activated() also has identify() turn
 * that name into an application and emits the signal if it changed. frontmostApplication() reads
 * the same state, and fills it by a search while no event has come. Queries after the address
 * lookup go through call(), which opens the connection on demand, so none depends on the queued
 * connect having run.
 */
#include "platform/linux/AtSpiFrontAppMonitor.h"

#include "platform/linux/AtSpiAccessibility.h"

#include "core/common/Log.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUuid>

namespace {

const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
// A bit number, not a mask: it is shifted before the test, giving 1u << 1 = 2.
constexpr quint32 stateActive = 1; // ATSPI_STATE_ACTIVE

// Kept at 1 or more because an unlimited deadline reports -1, which QtDBus would take as a request
// for its own default time-out.
int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

QDBusMessage method(const QString& service, const QString& path, const QString& iface,
                    const QString& name)
{
    return QDBusMessage::createMethodCall(service, path, iface, name);
}

} // namespace

// The random part keeps two monitors from sharing one connection, since QtDBus looks connections
// up by name. The time limit is created inside the queued lambda, so waiting for the event loop
// uses none of it.
AtSpiFrontAppMonitor::AtSpiFrontAppMonitor(QObject* parent, DesktopEntries entries,
                                           QString procRoot)
    : FrontAppMonitor(parent)
    , m_connectionName(QStringLiteral("ombrix-front-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_identity(std::move(entries), std::move(procRoot))
{
    // Listening starts once the event loop runs, so a launch never waits on the bus.
    QMetaObject::invokeMethod(
        this, [this] { connectBus(QDeadlineTimer(callTimeoutMs)); }, Qt::QueuedConnection);
}

AtSpiFrontAppMonitor::~AtSpiFrontAppMonitor()
{
    // m_connected says that an open was attempted under this name, not that it succeeded, so this
    // also runs after a failed open.
    if (m_connected)
        m_hooks.disconnectFromBus(m_connectionName);
}

bool AtSpiFrontAppMonitor::connectBus(const QDeadlineTimer& deadline)
{
    // The connection is opened at most once; later calls only report whether it is still up. A
    // failed address lookup returns before the flag is set, so the next call asks again.
    if (m_connected)
        return QDBusConnection(m_connectionName).isConnected();
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            method(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                   QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, remainingMs(deadline));
        // A time-out also arrives here, as an error message rather than a reply.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCInfo(logApp) << "no accessibility bus: the front application is unknown";
            return false;
        }
        address = reply.arguments().first().toString();
    }
    QDBusConnection c = QDBusConnection::connectToBus(address, m_connectionName);
    m_connected = true;
    if (!c.isConnected())
        return false;
    // The slots are hooked up before the RegisterEvent calls below, so an event sent as soon as an
    // application learns of the listener finds its receiver.
    m_hooks.connect(c, QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Activate"),
                    this, SLOT(windowActivated(QDBusMessage)));
    m_hooks.connect(c, QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Deactivate"),
                    this, SLOT(windowDeactivated(QDBusMessage)));
    m_hooks.connect(c, QStringLiteral("org.a11y.atspi.Event.Object"),
                    QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
    // Applications send only the events some listener registered for; no answer is awaited.
    for (const QString& event :
         {QStringLiteral("window:activate"), QStringLiteral("window:deactivate"),
          QStringLiteral("object:state-changed:active")}) {
        QDBusMessage m = method(registry, QStringLiteral("/org/a11y/atspi/registry"), registry,
                                QStringLiteral("RegisterEvent"));
        m << event << QStringList() << QString();
        c.send(m);
    }
    return true;
}

// Turns errors, time-outs and a missing connection all into an empty result, so callers only have
// to check for that and for an empty argument list. An expired deadline sends nothing, which lets
// a chain of queries sharing one deadline end quickly.
std::optional<QDBusMessage> AtSpiFrontAppMonitor::call(const QDBusMessage& message,
                                                       const QDeadlineTimer& deadline)
{
    if (deadline.hasExpired() || !connectBus(deadline))
        return std::nullopt;
    QDBusMessage reply =
        QDBusConnection(m_connectionName).call(message, QDBus::Block, remainingMs(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply;
}

void AtSpiFrontAppMonitor::windowActivated(const QDBusMessage& message)
{
    activated(message.service());
}

void AtSpiFrontAppMonitor::windowDeactivated(const QDBusMessage& message)
{
    deactivated(message.service());
}

void AtSpiFrontAppMonitor::stateChanged(const QDBusMessage& message)
{
    // GTK 4 tells a window's activation only this way, on its frame; a control's "active"
    // state (a pressed button) is no window's, so only top-level windows count.
    const QList<QVariant> args = message.arguments();
    // The signal is sent for every kind of state; the first argument names the state and the
    // second is 1 when it was gained, 0 when lost.
    if (args.size() < 2 || args.at(0).toString() != u"active")
        return;
    const auto parent =
        call(method(message.service(), message.path(),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
                 << accessibleIface << QStringLiteral("Parent"),
             QDeadlineTimer(callTimeoutMs));
    if (parent && !parent->arguments().isEmpty()) {
        // Properties.Get wraps its value in a variant, and the parent inside is a structure of bus
        // name and object path, which has to be read in that order. A window's parent is the
        // application's root object. When the query fails this test is skipped and the event
        // counts.
        const QDBusArgument arg =
            parent->arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        if (path.path() != rootPath)
            return;
    }
    if (args.at(1).toInt() == 1)
        activated(message.service());
    else
        deactivated(message.service());
}

void AtSpiFrontAppMonitor::activated(const QString& service)
{
    // Both fields are set before the lookup that may fail, so frontmostApplication() can try the
    // name again later. After such a failure m_last still holds the application last made known,
    // and a return to that one emits nothing.
    m_heard = true;
    m_activeService = service;
    const std::optional<RunningApp> app = identify(service, QDeadlineTimer(callTimeoutMs));
    if (!app)
        return;
    const bool same = m_last && m_last->pid == app->pid && m_last->bundleID == app->bundleID;
    m_last = app;
    if (!same)
        Q_EMIT applicationActivated(*app);
}

void AtSpiFrontAppMonitor::deactivated(const QString& service)
{
    m_heard = true;
    // Another application's window may have become active first: only the one in front
    // leaves it empty.
    if (service != m_activeService)
        return;
    // With A in front, B's activation followed by A's late deactivation leaves B in place.
    // Clearing m_last as well means that the same application is announced again when it comes
    // back; no signal tells that the front is empty.
    m_activeService.clear();
    m_last.reset();
}

// One deadline covers the whole search, not each application. An application or window that fails
// to answer is skipped, and the first active window in the registry's order wins.
std::optional<QString> AtSpiFrontAppMonitor::searchActive(const QDeadlineTimer& deadline)
{
    const auto apps =
        call(method(registry, rootPath, accessibleIface, QStringLiteral("GetChildren")), deadline);
    if (!apps || apps->arguments().isEmpty())
        return std::nullopt;
    for (const auto& [service, path] : AtSpiAccessibility::references(apps->arguments().first())) {
        const auto windows =
            call(method(service, path, accessibleIface, QStringLiteral("GetChildren")), deadline);
        if (!windows || windows->arguments().isEmpty())
            continue;
        for (const auto& [wService, wPath] :
             AtSpiAccessibility::references(windows->arguments().first())) {
            const auto state = call(
                method(wService, wPath, accessibleIface, QStringLiteral("GetState")), deadline);
            if (!state || state->arguments().isEmpty())
                continue;
            QList<quint32> bits;
            const QDBusArgument arg = state->arguments().first().value<QDBusArgument>();
            arg >> bits;
            // The states come as 32-bit words, with the low-numbered ones in the first. A first
            // word of 10 (binary 1010) has bit 1 set and matches; 8 does not.
            if (!bits.isEmpty() && (bits.first() & (1u << stateActive)))
                return wService;
        }
        if (deadline.hasExpired())
            break;
    }
    return std::nullopt;
}

std::optional<RunningApp> AtSpiFrontAppMonitor::identify(const QString& service,
                                                         const QDeadlineTimer& deadline)
{
    // Entries are kept for the monitor's lifetime, which relies on a bus not giving a connection's
    // unique name out again. Only a successful lookup is stored, so a failed one is repeated next
    // time.
    if (const auto it = m_apps.constFind(service); it != m_apps.cend())
        return *it;
    // Asked on the accessibility bus itself, because the name belongs to a connection there and
    // means nothing on the session bus.
    QDBusMessage pidCall = method(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    pidCall << service;
    const auto pid = call(pidCall, deadline);
    if (!pid || pid->arguments().isEmpty())
        return std::nullopt; // gone already
    WindowAppIdentity::Facts facts;
    facts.pid = pid->arguments().first().toUInt();
    const auto name =
        call(method(service, rootPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("Get"))
                 << accessibleIface << QStringLiteral("Name"),
             deadline);
    // The name is optional: without it the application is identified from its process alone, and
    // that result is cached too.
    if (name && !name->arguments().isEmpty()) {
        // Toolkits report the program's name (GTK: its prgname, which a GApplication sets to
        // its id), which is also what they put in WM_CLASS.
        facts.wmClass = facts.wmInstance =
            name->arguments().first().value<QDBusVariant>().variant().toString();
    }
    const RunningApp app = m_identity.identify(facts);
    m_apps.insert(service, app);
    return app;
}

std::optional<RunningApp> AtSpiFrontAppMonitor::frontmostApplication()
{
    const QDeadlineTimer deadline(callTimeoutMs);
    // m_heard stays false after a search, so each call searches afresh until the first event
    // arrives. From then on an empty m_activeService is an answer in itself and starts no search.
    if (!m_heard) {
        // No event yet (just started): ask every application once.
        if (const auto service = searchActive(deadline))
            m_activeService = *service;
        else
            return std::nullopt;
    }
    if (m_activeService.isEmpty())
        return std::nullopt;
    // Uses what the search left of the same deadline; a cached name needs no bus call.
    const std::optional<RunningApp> app = identify(m_activeService, deadline);
    // What was answered here is known to be in front: its own late event is no change.
    if (app)
        m_last = app;
    return app;
}
