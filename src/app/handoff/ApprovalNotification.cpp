/*
 * One notification is tied to one request by a handle and a request id, which are set together in
 * ask() and cleared together when the notification goes. Changes in the approvals can withdraw it,
 * and a button press is passed to onAnswer only if both handle and id still match.
 */
#include "app/handoff/ApprovalNotification.h"

#include "app/overlay/NotificationOverlay.h"
#include "app/shell/StringsBundle.h"

ApprovalNotification::ApprovalNotification(DesktopNotifications& notifications,
                                           HandoffApprovals& approvals, QObject* parent)
    : QObject(parent)
    , m_notifications(&notifications)
    , m_approvals(approvals)
{
    connect(&approvals, &HandoffApprovals::pendingChanged, this,
            &ApprovalNotification::pendingChanged);
    connect(&notifications, &DesktopNotifications::actionInvoked, this,
            &ApprovalNotification::invoked);
    // A notification closed by the user or the desktop is only forgotten: no answer is given and
    // the request stays pending. Handles other than the shown one are ignored.
    connect(&notifications, &DesktopNotifications::closed, this,
            [this](DesktopNotifications::Handle handle) {
                if (handle == m_shown) {
                    m_shown = 0;
                    m_requestId.clear();
                }
            });
}

ApprovalNotification::~ApprovalNotification()
{
    withdraw();
}

void ApprovalNotification::ask(const HandoffApprovals::Pending& request, const QString& question,
                               double seconds)
{
    // The QPointer is null once the notifications object has been destroyed.
    if (!m_notifications)
        return;
    DesktopNotifications::Notification notification =
        NotificationOverlay::message(question, seconds);
    notification.actions = {{QLatin1String(allowKey), localized("menu.handoffAllow")},
                            {QLatin1String(denyKey), localized("menu.handoffDeny")}};
    // The agent waits for the answer: the question is not one to miss.
    notification.critical = true;
    // A question missed in its banner can still be answered from the desktop's list; it
    // leaves the list when it goes.
    notification.transient = false;
    // The earlier notification's closing is reported within show(): the new one is recorded
    // after it.
    const DesktopNotifications::Handle shown = m_notifications->show(notification, m_shown);
    m_shown = shown;
    m_requestId = request.id;
}

void ApprovalNotification::pendingChanged()
{
    const std::optional<HandoffApprovals::Pending>& pending = m_approvals.pending();
    // If request A was asked and B is now pending, the ids differ and A's notification is
    // withdrawn; B is shown only by its own ask().
    if (m_shown && (!pending || pending->id != m_requestId))
        withdraw();
}

void ApprovalNotification::invoked(DesktopNotifications::Handle handle, const QString& key)
{
    if (handle == 0 || handle != m_shown)
        return;
    const std::optional<HandoffApprovals::Pending>& pending = m_approvals.pending();
    if (!pending || pending->id != m_requestId)
        return;
    // A key other than the two leaves this empty, so it answers nothing.
    std::optional<HandoffApproval::Answer> answer;
    if (key == QLatin1String(allowKey))
        answer = HandoffApproval::Answer::allow;
    else if (key == QLatin1String(denyKey))
        answer = HandoffApproval::Answer::deny;
    if (answer && onAnswer)
        onAnswer(*answer);
}

void ApprovalNotification::withdraw()
{
    // The members are cleared before close(), so a closed signal raised within that call no longer
    // matches and finds nothing to undo.
    const DesktopNotifications::Handle handle = m_shown;
    m_shown = 0;
    m_requestId.clear();
    if (handle && m_notifications)
        m_notifications->close(handle);
}
