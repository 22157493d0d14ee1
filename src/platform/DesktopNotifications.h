#pragma once
// The desktop's notification bubbles: where no floating pill can be shown, its notices,
// failures and questions go there. GUI thread.
#include <QList>
#include <QObject>
#include <QString>

class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    // A notification as this process knows it; 0 is none. A handle is never reused in a run.
    using Handle = quint32;

    struct Action
    {
        QString key;   // what actionInvoked reports
        QString label; // the button's text
        bool operator==(const Action&) const = default;
    };
    struct Notification
    {
        QString summary;
        QString body;
        QList<Action> actions = {};
        int timeoutMs = -1; // -1: as the desktop likes; 0: until closed
        bool critical = false;
        // Not kept in the desktop's list of past notifications once it goes.
        bool transient = false;
        bool operator==(const Notification&) const = default;
    };

    using QObject::QObject;
    ~DesktopNotifications() override = default;

    // Shows a notification, in place of `replaces` while that one is still up; its handle.
    virtual Handle show(const Notification& notification, Handle replaces = 0) = 0;
    // Takes a notification away; nothing when it is gone already.
    virtual void close(Handle handle) = 0;

Q_SIGNALS:
    // The user chose one of the notification's actions.
    void actionInvoked(DesktopNotifications::Handle handle, const QString& key);
    // The notification went: expired, dismissed, closed by the program or replaced.
    void closed(DesktopNotifications::Handle handle);
};
