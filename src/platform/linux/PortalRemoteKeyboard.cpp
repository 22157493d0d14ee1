#include "platform/linux/PortalRemoteKeyboard.h"

#include "core/common/Log.h"
#include "core/settings/Settings.h"
#include "platform/linux/PortalHandles.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
constexpr uint keyboardDevice = 1;
// Keep the grant until the user takes it back (the portal's second version).
constexpr uint persistUntilRevoked = 2;

} // namespace

PortalRemoteKeyboard::PortalRemoteKeyboard(DesktopSession::Kind session, QDBusConnection bus,
                                           QObject* parent)
    : RemoteKeyboard(parent)
    , m_bus(std::move(bus))
    , m_asksTheUser(session == DesktopSession::Kind::gnomeWayland)
    , m_wakeFirstKey(session == DesktopSession::Kind::gnomeWayland)
{
    // A portal that goes away takes the session with it, without a word.
    m_portalWatch = new QDBusServiceWatcher(QString::fromLatin1(portalService), m_bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_portalWatch, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_state == State::granted || m_state == State::asking) {
            qCInfo(logApp) << "the desktop portal went away; the remote keyboard is gone";
            dropKeys();
            m_session.clear();
            m_stage = Stage::none;
            setState(State::idle);
        }
    });
}

PortalRemoteKeyboard::~PortalRemoteKeyboard()
{
    closeSession();
}

void PortalRemoteKeyboard::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void PortalRemoteKeyboard::request()
{
    if (m_state == State::granted || m_state == State::asking)
        return;
    setState(State::asking);
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    get << QString::fromLatin1(interfaceName);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        if (m_state != State::asking)
            return;
        if (reply.isError())
            return failed(State::unavailable, "the desktop has no remote-desktop portal");
        const QVariantMap props = reply.value();
        m_version = props.value(QStringLiteral("version")).toUInt();
        const uint types = props.value(QStringLiteral("AvailableDeviceTypes")).toUInt();
        if (!(types & keyboardDevice))
            return failed(State::unavailable, "the remote-desktop portal offers no keyboard");
        m_retries = 0;
        createSession();
    });
}

void PortalRemoteKeyboard::createSession()
{
    ask(Stage::createSession, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"),
          PortalHandles::sessionToken(QStringLiteral("ombrix_keyboard"))}});
}

void PortalRemoteKeyboard::ask(Stage stage, const QString& method, const QVariantList& leading,
                               QVariantMap options)
{
    const QString token = PortalHandles::requestToken();
    options.insert(QStringLiteral("handle_token"), token);
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(QString(), m_requestPath, requestInterface, QStringLiteral("Response"),
                         this, SLOT(onResponse(uint, QVariantMap)));
    m_stage = stage;
    // Listen before asking: a back end without a question answers at once.
    m_requestPath = PortalHandles::requestPath(m_bus, token);
    m_bus.connect(QString::fromLatin1(portalService), m_requestPath, requestInterface,
                  QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(portalService),
                                                       QString::fromLatin1(portalPath),
                                                       QString::fromLatin1(interfaceName), method);
    QVariantList args = leading;
    args.append(options);
    call.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, stage] {
        watcher->deleteLater();
        if (watcher->isError() && m_stage == stage && m_state == State::asking) {
            qCInfo(logApp) << "remote-desktop portal call failed:" << watcher->error().name();
            failed(State::unavailable, "the remote-desktop portal refused the session");
        }
    });
}

void PortalRemoteKeyboard::onResponse(uint code, const QVariantMap& results)
{
    if (!calledFromDBus() || message().path() != m_requestPath || m_state != State::asking)
        return;
    m_bus.disconnect(QString(), m_requestPath, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    m_requestPath.clear();
    const Stage stage = std::exchange(m_stage, Stage::none);
    if (code == 2 && stage == Stage::start && m_asked.elapsed() < instantAnswerMs &&
        m_retries < maxRetries) {
        // A refusal faster than anyone answers a question: the back end, started for this
        // very request, is not ready yet (Plasma's has no screen for an instant). Ask again.
        const int delay = retryDelayMs << m_retries++;
        qCInfo(logApp) << "the remote-desktop portal was not ready; asking again in" << delay
                       << "ms";
        closeSession();
        QTimer::singleShot(delay, this, [this] {
            if (m_state == State::asking && m_stage == Stage::none)
                createSession();
        });
        return;
    }
    if (code != 0) {
        // 1: the user said no; 2: the back end gave up (a question closed, a stale grant).
        if (m_usedRestoreToken) {
            // A grant the desktop no longer knows: the next request asks afresh.
            Settings::remoteDesktopRestoreToken.set(std::nullopt);
        }
        return failed(State::declined, "the remote keyboard was not granted");
    }
    switch (stage) {
    case Stage::none:
        return;
    case Stage::createSession: {
        m_session = results.value(QStringLiteral("session_handle")).toString();
        if (m_session.isEmpty())
            return failed(State::unavailable, "the remote-desktop portal gave no session");
        m_bus.connect(QString::fromLatin1(portalService), m_session, sessionInterface,
                      QStringLiteral("Closed"), this, SLOT(onClosed()));
        QVariantMap options{{QStringLiteral("types"), keyboardDevice}};
        m_usedRestoreToken = false;
        if (m_version >= 2) {
            options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
            if (const auto token = Settings::remoteDesktopRestoreToken.get()) {
                options.insert(QStringLiteral("restore_token"), *token);
                m_usedRestoreToken = true;
            }
        }
        return ask(Stage::selectDevices, QStringLiteral("SelectDevices"),
                   {QVariant::fromValue(QDBusObjectPath(m_session))}, options);
    }
    case Stage::selectDevices:
        m_asked.start();
        return ask(Stage::start, QStringLiteral("Start"),
                   {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {});
    case Stage::start: {
        if (!(results.value(QStringLiteral("devices")).toUInt() & keyboardDevice))
            return failed(State::declined, "the remote-desktop session has no keyboard");
        if (m_version >= 2) {
            const QString token = results.value(QStringLiteral("restore_token")).toString();
            if (!token.isEmpty())
                Settings::remoteDesktopRestoreToken.set(token);
        }
        setState(State::granted);
        if (m_wakeFirstKey) {
            // mutter's new virtual keyboard drops its first key: give it one that types nothing.
            sendKeysym(shiftKeysym, true);
            sendKeysym(shiftKeysym, false);
        }
        return;
    }
    }
}

void PortalRemoteKeyboard::onClosed()
{
    if (!calledFromDBus() || message().path() != m_session)
        return;
    qCInfo(logApp) << "the desktop closed the remote-desktop session";
    m_bus.disconnect(QString(), m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onClosed()));
    dropKeys();
    m_session.clear();
    m_stage = Stage::none;
    setState(State::idle);
}

void PortalRemoteKeyboard::failed(State state, const char* why)
{
    qCInfo(logApp) << why;
    closeSession();
    setState(state);
}

void PortalRemoteKeyboard::closeSession()
{
    if (!m_requestPath.isEmpty()) {
        m_bus.disconnect(QString(), m_requestPath, requestInterface, QStringLiteral("Response"),
                         this, SLOT(onResponse(uint, QVariantMap)));
        m_requestPath.clear();
    }
    m_stage = Stage::none;
    if (!m_session.isEmpty())
        releaseHeld();
    dropKeys();
    if (m_session.isEmpty())
        return;
    m_bus.disconnect(QString(), m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onClosed()));
    m_bus.send(QDBusMessage::createMethodCall(QString::fromLatin1(portalService), m_session,
                                              sessionInterface, QStringLiteral("Close")));
    m_session.clear();
}

void PortalRemoteKeyboard::sendKeysym(quint32 keysym, bool pressed)
{
    if (m_state != State::granted)
        return;
    m_keys.append({keysym, pressed});
    sendNextKey();
}

// One key event at a time, the next once the portal has answered the last: the portal
// serves its calls on several threads, so events sent together may reach the desktop out of
// order (a release before its press leaves the key held, and it repeats).
void PortalRemoteKeyboard::sendNextKey()
{
    if (m_keyInFlight || m_keys.isEmpty() || m_state != State::granted)
        return;
    const auto [keysym, pressed] = m_keys.takeFirst();
    m_held.removeAll(keysym);
    if (pressed)
        m_held.append(keysym);
    m_keyInFlight = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(keyCall(keysym, pressed)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, session = m_sessions] {
                watcher->deleteLater();
                if (session != m_sessions)
                    return; // the keys of a session that ended
                m_keyInFlight = false;
                sendNextKey();
            });
}

QDBusMessage PortalRemoteKeyboard::keyCall(quint32 keysym, bool pressed) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
        QString::fromLatin1(interfaceName), QStringLiteral("NotifyKeyboardKeysym"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap() << int(keysym)
         << uint(pressed ? 1 : 0);
    call.setAutoStartService(false);
    return call;
}

void PortalRemoteKeyboard::releaseHeld()
{
    // A key pressed through the session stays down on the desktop when the session goes
    // without its release (Plasma keeps it in the keyboard's state for every device): a paste
    // chord cut short would leave Control held for the user's own typing. So the keys still
    // down are let go first, waiting for each (an answer in flight may come later: a release
    // that overtakes its key's own is harmless).
    for (auto it = m_held.crbegin(); it != m_held.crend(); ++it)
        m_bus.call(keyCall(*it, false), QDBus::Block, releaseWaitMs);
    m_held.clear();
}

void PortalRemoteKeyboard::dropKeys()
{
    m_held.clear();
    m_keys.clear();
    m_keyInFlight = false;
    ++m_sessions;
}
