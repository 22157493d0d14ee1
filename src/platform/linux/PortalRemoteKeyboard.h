#pragma once
// The remote keyboard of a Wayland desktop through its RemoteDesktop portal: one
// keyboard-only session, opened at the first request and held for the whole run (GNOME asks
// the user once per session, so a session per paste would ask every time). Where the portal
// can keep the grant (its second version), the grant's token is kept in the settings so a
// later run is not asked again. GUI thread.
#include "platform/DesktopSession.h"
#include "platform/RemoteKeyboard.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QList>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

class PortalRemoteKeyboard : public RemoteKeyboard, protected QDBusContext
{
    Q_OBJECT
public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* interfaceName = "org.freedesktop.portal.RemoteDesktop";
    // The keysym that wakes mutter's new virtual keyboard, which drops the first key it gets.
    static constexpr quint32 shiftKeysym = 0xffe1; // Shift_L

    // `session` says whose portal back end answers: GNOME's shows a question of its own and
    // runs on mutter (whose first key is lost).
    explicit PortalRemoteKeyboard(DesktopSession::Kind session,
                                  QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    ~PortalRemoteKeyboard() override;

    State state() const override { return m_state; }
    void request() override;
    bool asksTheUser() const override { return m_asksTheUser; }
    void sendKeysym(quint32 keysym, bool pressed) override;

    // The portal's interface version, once asked (0 before).
    uint portalVersion() const { return m_version; }
    // The session's object path while one is open.
    QString sessionHandle() const { return m_session; }
    // Whether keys sent are still on their way to the desktop (they go one at a time).
    bool typing() const { return m_keyInFlight || !m_keys.isEmpty(); }

private Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results);
    void onClosed();

private:
    enum class Stage { none, createSession, selectDevices, start };

    void setState(State state);
    void createSession();
    void ask(Stage stage, const QString& method, const QVariantList& leading, QVariantMap options);
    void failed(State state, const char* why);
    void closeSession();
    void sendNextKey();
    QDBusMessage keyCall(quint32 keysym, bool pressed) const;
    void releaseHeld();
    void dropKeys();

    QDBusConnection m_bus;
    const bool m_asksTheUser;
    const bool m_wakeFirstKey;
    State m_state = State::idle;
    uint m_version = 0;
    Stage m_stage = Stage::none;
    QString m_requestPath; // the portal request awaiting its answer
    QString m_session;
    bool m_usedRestoreToken = false;
    // A refusal of the start within this long is no one's answer; it is asked again, a few
    // times, later each time.
    static constexpr qint64 instantAnswerMs = 1000;
    static constexpr int retryDelayMs = 250;
    static constexpr int maxRetries = 3;
    QElapsedTimer m_asked;
    int m_retries = 0;
    QDBusServiceWatcher* m_portalWatch = nullptr;
    QList<std::pair<quint32, bool>> m_keys; // waiting for the last one's answer
    QList<quint32> m_held;                  // pressed through the session, not yet released
    static constexpr int releaseWaitMs = 1000;
    bool m_keyInFlight = false;
    quint64 m_sessions = 0; // bumped at each session's end, so a late answer is left alone
};
