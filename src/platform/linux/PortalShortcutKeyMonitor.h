#pragma once
// The key monitor of a Wayland session whose desktop hands out global shortcuts through the
// GlobalShortcuts portal (Plasma). No client sees the keyboard there: the portal tells only
// when one of the shortcuts it was given is pressed (Activated, repeated while held) and
// released (Deactivated). So the monitor asks for the shortcuts its owners declare and plays
// each press and release as the keys that make the shortcut (its modifiers down, the key down,
// the key up, the modifiers up), which the shortcut engine reads as it reads real keys.
//
// Plasma 5.27 takes the shortcuts only from CreateSession's options ("shortcuts"); a new set
// means closing the session and creating another. The session token is fixed, since the
// desktop names the shortcuts' owner after it (its settings list them under that name). The
// shortcuts wanted for a while (Escape during a recording) have a session of their own, so
// opening and closing it leaves the others alone.
//
// GUI thread: handlers run there, from the portal's signals. `declare` and `refused` may be
// called from any thread.
#include "platform/KeyMonitor.h"

#include <QDBusConnection>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

class QDBusMessage;
class QDBusObjectPath;

class PortalShortcutKeyMonitor : public QObject, public KeyMonitor
{
    Q_OBJECT
public:
    // `sessionToken` names the shortcuts' owner on the desktop; the second session's token
    // is derived from it.
    explicit PortalShortcutKeyMonitor(const QDBusConnection& bus,
                                      QString sessionToken = QStringLiteral("ombrix"),
                                      QObject* parent = nullptr);
    ~PortalShortcutKeyMonitor() override;

    // Whether the session's portal offers GlobalShortcuts (its version property answers, the
    // portal started if need be); waits up to `timeoutMs`. For the permission check that
    // precedes the start: the start itself does not wait for the portal.
    static bool available(const QDBusConnection& bus, int timeoutMs = 3000);

    // True while the session bus is connected: whether the portal takes the shortcuts shows
    // later, in `refused`.
    bool start(const void* owner, Handler handler) override;
    void remove(const void* owner) override;
    void stop() override;
    bool isRunning() const override;
    void declare(const void* owner, Wants wants) override;
    QList<Shortcut> refused() const override;
    void setRefusedChanged(std::function<void()> handler) override;

    // The desktop holds every session that was asked for (none is being created or closed).
    bool settled() const;

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                       const QVariantMap& options);

private:
    struct Slot
    {
        QString token;                 // the fixed session_handle_token
        QList<Shortcut> applied;       // what the open session (if any) was created with
        QString sessionPath;           // of the open session; empty when none
        QString request;               // the request under way; empty when none
        bool closing = false;          // a Close under way
        QHash<QString, Shortcut> byId; // the open session's shortcuts, by id
        QSet<QString> down;            // ids pressed and not yet released
        QList<Shortcut> refused;       // of `applied`
    };

    // Brings both sessions to what is declared; one call per session at a time.
    void apply();
    void apply(Slot& slot, const QList<Shortcut>& wanted);
    void close(Slot& slot);
    void created(Slot& slot, uint code, const QVariantMap& results);
    void failed(Slot& slot, const QString& why);
    void publishRefused();
    Slot* slotOf(const QDBusObjectPath& session);
    void press(const Shortcut& shortcut, bool down);
    void deliver(const Event& event);

    QDBusConnection m_bus;
    Slot m_main;
    Slot m_meanwhile;
    bool m_stopped = false;
    bool m_connected = false;
    const void* m_owner = nullptr;
    Handler m_handler;
    std::function<void()> m_refusedChanged;

    mutable QMutex m_lock; // guards m_wanted, m_refused and m_applyQueued
    Wants m_wanted;
    QList<Shortcut> m_refused;
    bool m_applyQueued = false;
};
