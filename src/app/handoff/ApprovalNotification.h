#pragma once
// The coding agent's question as a desktop notification with "Allow" and "Deny", where no
// pill carries it. A button answers the pending question as the tray's items do, but only the
// question its notification asked: a button of an older notification, or one pressed after
// the question went, does nothing. The notification closes when its question goes. GUI thread.
#include "app/handoff/HandoffApprovals.h"
#include "platform/DesktopNotifications.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ApprovalNotification : public QObject
{
    Q_OBJECT
public:
    ApprovalNotification(DesktopNotifications& notifications, HandoffApprovals& approvals,
                         QObject* parent = nullptr);
    ~ApprovalNotification() override;

    // Shows the question (the prompt's text) for `seconds`, in place of an earlier one.
    void ask(const HandoffApprovals::Pending& request, const QString& question, double seconds);

    // The user's answer to the question still pending.
    std::function<void(HandoffApproval::Answer)> onAnswer;

    DesktopNotifications::Handle shown() const { return m_shown; }

    static constexpr const char* allowKey = "allow";
    static constexpr const char* denyKey = "deny";

private:
    void pendingChanged();
    void invoked(DesktopNotifications::Handle handle, const QString& key);
    void withdraw();

    QPointer<DesktopNotifications> m_notifications;
    HandoffApprovals& m_approvals;
    DesktopNotifications::Handle m_shown = 0;
    QString m_requestId; // the question the shown notification asks
};
