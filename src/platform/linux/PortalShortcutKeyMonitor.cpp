/*
 * Turns the global shortcuts a desktop portal reports into key events for one handler. A declared
 * set is stored under a lock and applied later on the object's own thread, where apply() compares
 * it with what each of two slots holds and moves a slot one step: close its old session, or ask
 * for a new one. Once a session is created or closed, apply() runs again, so a slot reaches the
 * latest set over several turns of the event loop. Activated and Deactivated signals are matched
 * to a slot by session path and played as modifier and key events.
 */
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "core/common/Log.h"
#include "core/shortcuts/PortalTriggers.h"
#include "platform/SystemClock.h"
#include "platform/linux/PortalHandles.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

// Writing and reading keep the same field order inside one structure; without the begin and end
// calls the two fields would not form one list element on the bus.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace, and
// before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// A value that is absent or of another type gives an empty list, which created() reads as no
// shortcut bound.
QList<PortalShortcut> shortcutList(const QVariant& value)
{
    QList<PortalShortcut> list;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> list;
    return list;
}

} // namespace

PortalShortcutKeyMonitor::PortalShortcutKeyMonitor(const QDBusConnection& bus, QString sessionToken,
                                                   QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    // The list needs its own registration beside its element's: apply() sends the list inside a
    // QVariant, which Qt can marshal only for registered types.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    m_main.token = sessionToken;
    m_meanwhile.token = sessionToken + QStringLiteral("_meanwhile");
}

PortalShortcutKeyMonitor::~PortalShortcutKeyMonitor()
{
    stop();
}

bool PortalShortcutKeyMonitor::available(const QDBusConnection& bus, int timeoutMs)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    // Blocks the calling thread. An error or a time-out comes back as a message of another type
    // than ReplyMessage, so both count as not available; the version number itself is not looked
    // at.
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

bool PortalShortcutKeyMonitor::start(const void* owner, Handler handler)
{
    if (m_stopped || !m_bus.isConnected())
        return false;
    // The signals are subscribed once, before any session is asked for. Until then apply() does
    // nothing, and sets declared earlier wait in m_wanted for the apply() below.
    if (!m_connected) {
        m_connected =
            m_bus.connect(portalService, portalPath, shortcutsInterface,
                          QStringLiteral("Activated"), this,
                          SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap))) &&
            m_bus.connect(portalService, portalPath, shortcutsInterface,
                          QStringLiteral("Deactivated"), this,
                          SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        if (!m_connected)
            return false;
    }
    // While a handler is set, a further start() leaves it and its owner in place; remove() by that
    // owner makes room for another.
    if (!m_handler) {
        m_owner = owner;
        m_handler = std::move(handler);
    }
    apply();
    return true;
}

void PortalShortcutKeyMonitor::remove(const void* owner)
{
    // The sessions stay open; deliver() drops the events until a new handler is set.
    if (owner == m_owner) {
        m_owner = nullptr;
        m_handler = nullptr;
    }
}

void PortalShortcutKeyMonitor::stop()
{
    if (m_stopped)
        return;
    // Set before the closing below: close() then sends its calls without watching for answers, and
    // the releases it plays find no handler. Nothing clears the flag, so a stopped monitor cannot
    // be started again.
    m_stopped = true;
    m_handler = nullptr;
    // The desktop gives the shortcuts back to the applications at once, not when the
    // connection ends.
    close(m_main);
    close(m_meanwhile);
}

bool PortalShortcutKeyMonitor::isRunning() const
{
    return m_connected && !m_stopped && m_handler;
}

void PortalShortcutKeyMonitor::declare(const void* owner, Wants wants)
{
    Q_UNUSED(owner); // one owner: the shared monitor above passes on every owner's union
    QMutexLocker locker(&m_lock);
    m_wanted = std::move(wants);
    if (m_applyQueued)
        return;
    // Several declarations before the queued call runs share it, and the last one counts: three in
    // a row lead to one apply(), with the third set.
    m_applyQueued = true;
    // Applied on the monitor's thread once the caller's work is done: a handler may declare.
    QMetaObject::invokeMethod(this, qOverload<>(&PortalShortcutKeyMonitor::apply),
                              Qt::QueuedConnection);
}

QList<Shortcut> PortalShortcutKeyMonitor::refused() const
{
    QMutexLocker locker(&m_lock);
    return m_refused;
}

void PortalShortcutKeyMonitor::setRefusedChanged(std::function<void()> handler)
{
    m_refusedChanged = std::move(handler);
}

bool PortalShortcutKeyMonitor::settled() const
{
    Wants wanted;
    {
        QMutexLocker locker(&m_lock);
        // A queued apply() means the newest set has not been compared with the slots yet.
        if (m_applyQueued)
            return false;
        wanted = m_wanted;
    }
    for (const Slot* slot : {&m_main, &m_meanwhile})
        if (!slot->request.isEmpty() || slot->closing)
            return false;
    // A set the portal turned down counts as settled too, since failed() leaves it in `applied`.
    return m_stopped ||
           (m_main.applied == wanted.shortcuts && m_meanwhile.applied == wanted.meanwhile);
}

void PortalShortcutKeyMonitor::apply()
{
    Wants wanted;
    {
        QMutexLocker locker(&m_lock);
        // Cleared under the same lock as the read of m_wanted, so a declaration arriving just
        // after it queues a new call and is not lost.
        m_applyQueued = false;
        wanted = m_wanted;
    }
    if (m_stopped || !m_connected)
        return;
    apply(m_main, wanted.shortcuts);
    apply(m_meanwhile, wanted.meanwhile);
}

// One step per call. Going from {A} to {B}, the first call closes the session, which empties
// `applied`; the call after the close creates one with {B}; the call after the creation finds both
// equal and ends.
void PortalShortcutKeyMonitor::apply(Slot& slot, const QList<Shortcut>& wanted)
{
    if (!slot.request.isEmpty() || slot.closing)
        return; // the answer under way applies again
    if (slot.applied == wanted)
        return;
    if (!slot.sessionPath.isEmpty()) {
        close(slot);
        return;
    }

    // Recorded before the answer is known: failed() takes its refused list from here, and the same
    // set is not asked for twice.
    slot.applied = wanted;
    slot.refused.clear();
    slot.byId.clear();
    QList<PortalShortcut> list;
    for (const Shortcut& shortcut : wanted) {
        const QStringList triggers = PortalTriggers::triggers(shortcut);
        if (triggers.isEmpty())
            slot.refused.append(shortcut);
        // A shortcut can have several triggers; each becomes an entry of its own that leads back
        // to the same shortcut. Of two shortcuts with the same trigger, the first in the list
        // keeps it.
        for (const QString& trigger : triggers) {
            // The trigger is the id: an id keeps one meaning for good, whatever the desktop
            // kept of an earlier session under it.
            if (slot.byId.contains(trigger))
                continue;
            slot.byId.insert(trigger, shortcut);
            list.append({trigger,
                         {{QStringLiteral("description"), shortcut.label(true)},
                          {QStringLiteral("preferred_trigger"), trigger}}});
        }
    }
    // Reached when no wanted shortcut has a trigger, or when nothing is wanted after a failed
    // request. There is no session to create, but the refused list may have changed.
    if (list.isEmpty()) {
        publishRefused();
        return;
    }

    const QString handle = PortalHandles::requestToken();
    slot.request = PortalHandles::requestPath(m_bus, handle);
    // Subscribed before the call, so an answer cannot come first.
    m_bus.connect(portalService, slot.request, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, shortcutsInterface, QStringLiteral("CreateSession"));
    const QVariantMap options{
        {QStringLiteral("handle_token"), handle},
        {QStringLiteral("session_handle_token"), slot.token},
        {QStringLiteral("shortcuts"), QVariant::fromValue(list)},
    };
    call << options;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Copied, because the Response can be handled before this reply is; slot.request is then empty
    // or names a newer request, and the reply is ignored. The slot itself is a member and lives as
    // long as the watcher's parent.
    const QString request = slot.request;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, &slot, request](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // A good reply only confirms the request; the session comes with Response. Another
                // path than the subscribed one would never bring that signal here and would leave
                // the slot waiting, so it counts as a failure.
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (slot.request != request)
                    return;
                if (reply.isError())
                    failed(slot, reply.error().message());
                else if (reply.value().path() != request)
                    failed(slot, QStringLiteral("request at an unexpected path"));
            });
}

void PortalShortcutKeyMonitor::close(Slot& slot)
{
    // Keys held when the session goes are let go, so no recording waits for a release.
    for (const QString& id : std::exchange(slot.down, {}))
        press(slot.byId.value(id), false);
    if (slot.sessionPath.isEmpty())
        return;
    // Emptied before the call goes out, so slotOf() no longer matches signals of the session being
    // closed. The releases above came first because they need byId.
    const QString path = std::exchange(slot.sessionPath, {});
    slot.byId.clear();
    // With nothing applied, even the former set is created anew if it is wanted again by the time
    // the close ends.
    slot.applied.clear();
    slot.refused.clear();
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, path, sessionInterface,
                                                       QStringLiteral("Close"));
    // No later session will need the token, and the destructor may be running, so the answer is
    // not waited for.
    if (m_stopped) {
        m_bus.call(call, QDBus::NoBlock);
        return;
    }
    // Holds apply() off this slot until the answer; an error answer ends the wait as well.
    slot.closing = true;
    // The next session takes the same token: it is created once this one is gone.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, &slot](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                slot.closing = false;
                apply();
            });
}

void PortalShortcutKeyMonitor::onResponse(const QDBusMessage& message)
{
    // Both slots' answers arrive here and are told apart by the request's object path.
    for (Slot* slot : {&m_main, &m_meanwhile}) {
        if (slot->request != message.path())
            continue;
        m_bus.disconnect(portalService, slot->request, requestInterface, QStringLiteral("Response"),
                         this, SLOT(onResponse(QDBusMessage)));
        const QList<QVariant> args = message.arguments();
        // A message without arguments reads as code 0 with empty results, and created() then fails
        // it for want of a session.
        const uint code = args.value(0).toUInt();
        QVariantMap results;
        if (args.size() > 1) {
            // The map may arrive still marshalled or already as a QVariantMap; both forms are
            // read.
            if (args.at(1).canConvert<QDBusArgument>())
                args.at(1).value<QDBusArgument>() >> results;
            else
                results = args.at(1).toMap();
        }
        created(*slot, code, results);
        return;
    }
}

void PortalShortcutKeyMonitor::created(Slot& slot, uint code, const QVariantMap& results)
{
    // Cleared first, or the apply() at the end would take the slot as still busy and return.
    slot.request.clear();
    if (code != 0) {
        failed(slot, QStringLiteral("answer %1").arg(code));
        return;
    }
    slot.sessionPath = results.value(QStringLiteral("session_handle")).toString();
    if (slot.sessionPath.isEmpty()) {
        failed(slot, QStringLiteral("no session"));
        return;
    }
    if (m_stopped) {
        close(slot); // created while the monitor stopped: given back at once
        return;
    }
    // A shortcut the desktop could not bind comes back without a trigger (a chord of
    // modifiers alone, a key it does not know).
    QSet<QString> bound;
    for (const PortalShortcut& s : shortcutList(results.value(QStringLiteral("shortcuts"))))
        if (!s.properties.value(QStringLiteral("trigger_description")).toString().isEmpty())
            bound.insert(s.id);
    // If two ids were asked for and only the first came back with a trigger description, the
    // second's shortcut is refused. One unbound trigger is enough, and a shortcut with several
    // unbound ones is listed once.
    for (auto it = slot.byId.cbegin(); it != slot.byId.cend(); ++it)
        if (!bound.contains(it.key()) && !slot.refused.contains(it.value()))
            slot.refused.append(it.value());
    if (!slot.refused.isEmpty())
        qCInfo(logApp) << "the desktop did not take" << slot.refused.size() << "shortcut(s)";
    publishRefused();
    // A set declared while the request was under way was passed over; it is taken up now.
    apply();
}

void PortalShortcutKeyMonitor::failed(Slot& slot, const QString& why)
{
    qCInfo(logApp) << "global shortcuts unavailable:" << why;
    // After an error reply the Response subscription is still in place, so it is removed here.
    m_bus.disconnect(portalService, slot.request, requestInterface, QStringLiteral("Response"),
                     this, SLOT(onResponse(QDBusMessage)));
    slot.request.clear();
    slot.byId.clear();
    slot.refused = slot.applied; // kept as applied: asked again only for another set
    publishRefused();
}

void PortalShortcutKeyMonitor::publishRefused()
{
    // Only the lasting shortcuts are the user's to change; Escape is ours.
    {
        QMutexLocker locker(&m_lock);
        if (m_refused == m_main.refused)
            return;
        m_refused = m_main.refused;
    }
    // Called with the lock released: the handler may call refused(), which takes the same
    // non-recursive mutex.
    if (m_refusedChanged)
        m_refusedChanged();
}

PortalShortcutKeyMonitor::Slot* PortalShortcutKeyMonitor::slotOf(const QDBusObjectPath& session)
{
    for (Slot* slot : {&m_main, &m_meanwhile})
        if (!slot->sessionPath.isEmpty() && slot->sessionPath == session.path())
            return slot;
    return nullptr;
}

void PortalShortcutKeyMonitor::onActivated(const QDBusObjectPath& session, const QString& id,
                                           qulonglong, const QVariantMap&)
{
    Slot* slot = slotOf(session);
    if (!slot || !slot->byId.contains(id))
        return;
    // The desktop repeats Activated while the keys are held: only the first is a press.
    if (slot->down.contains(id))
        return;
    slot->down.insert(id);
    press(slot->byId.value(id), true);
}

void PortalShortcutKeyMonitor::onDeactivated(const QDBusObjectPath& session, const QString& id,
                                             qulonglong, const QVariantMap&)
{
    Slot* slot = slotOf(session);
    // A release without a recorded press is ignored, such as one that close() has already played.
    if (!slot || !slot->down.remove(id))
        return;
    press(slot->byId.value(id), false);
}

// For Ctrl+K a press gives modifiers {Ctrl}, then K down; a release gives K up with Ctrl still
// held, then empty modifiers. A shortcut of modifiers alone gives only the modifier events, and a
// bare key only the key events. Both events of a pair carry the same time.
void PortalShortcutKeyMonitor::press(const Shortcut& shortcut, bool down)
{
    const double at = systemUptime();
    const ModifierKeys mods = shortcut.modifiers;
    if (down) {
        if (!mods.isEmpty())
            deliver({Event::Kind::modifiers, 0, false, mods, at});
        if (shortcut.keyCode)
            deliver({Event::Kind::keyDown, *shortcut.keyCode, false, mods, at});
    } else {
        if (shortcut.keyCode)
            deliver({Event::Kind::keyUp, *shortcut.keyCode, false, mods, at});
        if (!mods.isEmpty())
            deliver({Event::Kind::modifiers, 0, false, ModifierKeys(), at});
    }
}

void PortalShortcutKeyMonitor::deliver(const Event& event)
{
    if (m_handler)
        m_handler(event);
}
