#pragma once
// The front application of a Wayland session, from the accessibility bus: a Wayland
// compositor tells ordinary clients nothing of other windows, but applications that expose
// accessibility report their windows' activation. GTK 3 and Qt send window:activate and
// window:deactivate; GTK 4 sends only its frame's "active" state change. Whose window is
// active is followed from those events, and asked for once (every application's top-level
// windows, for the "active" state) until the first event comes. The application is named
// from its process (WindowAppIdentity, as on X11) and the name it reports. An application that
// exposes no accessibility sends nothing: once the last known window has lost its active
// state there is no front application, which the mode rules treat as an unknown one.
#include "platform/FrontApp.h"
#include "platform/linux/BusHooks.h"
#include "platform/linux/WindowAppIdentity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QHash>

class AtSpiFrontAppMonitor : public FrontAppMonitor
{
    Q_OBJECT
public:
    explicit AtSpiFrontAppMonitor(QObject* parent = nullptr,
                                  DesktopEntries entries = DesktopEntries(),
                                  QString procRoot = QStringLiteral("/proc"));
    ~AtSpiFrontAppMonitor() override;

    std::optional<RunningApp> frontmostApplication() override;

    // Each query's time limit: the bus is asked on the GUI thread.
    static constexpr int callTimeoutMs = 300;

private Q_SLOTS:
    void windowActivated(const QDBusMessage& message);
    void windowDeactivated(const QDBusMessage& message);
    void stateChanged(const QDBusMessage& message);

private:
    bool connectBus(const QDeadlineTimer& deadline);
    void activated(const QString& service);
    void deactivated(const QString& service);
    // The application whose top-level window is active, found by asking each one.
    std::optional<QString> searchActive(const QDeadlineTimer& deadline);
    std::optional<RunningApp> identify(const QString& service, const QDeadlineTimer& deadline);
    std::optional<QDBusMessage> call(const QDBusMessage& message, const QDeadlineTimer& deadline);

    QString m_connectionName;
    BusHooks m_hooks; // on the connection named m_connectionName
    bool m_connected = false;
    bool m_heard = false;              // an activation event came: the events tell from now on
    QString m_activeService;           // empty: no accessible window is active
    QHash<QString, RunningApp> m_apps; // by bus name
    std::optional<RunningApp> m_last;
    WindowAppIdentity m_identity;
};
