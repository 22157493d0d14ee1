#pragma once
// Whether a StatusNotifier host (a panel that shows tray items) is registered on the session
// bus, followed for the whole run: a panel may start after the application, restart, or be
// missing altogether (GNOME shows no tray items without an extension, on X11 as on Wayland).
// Where none is, the tray icon and its menu are out of the user's reach. GUI thread.
#include <QObject>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

class TrayHostWatch : public QObject
{
    Q_OBJECT
public:
    // Asks the session bus once before it returns (waiting up to 2 s); later changes are asked
    // about on the event loop.
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;

    // No session bus, no watcher, or an error answer: none is.
    bool hostRegistered() const { return m_registered; }

Q_SIGNALS:
    // hostRegistered() changed.
    void changed();

private Q_SLOTS:
    // Reads the watcher's IsStatusNotifierHostRegistered again.
    void ask();

private:
    void answered(QDBusPendingCallWatcher* call, quint64 generation);

    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_registered = false;
    // Each question has its number: the answer to an older one, which a newer one overtook,
    // is dropped.
    quint64 m_generation = 0;
};
