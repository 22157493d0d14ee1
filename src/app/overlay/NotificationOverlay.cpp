#include "app/overlay/NotificationOverlay.h"

#include "core/overlay/OverlayMessage.h"

#include <cmath>

NotificationOverlay::NotificationOverlay(DesktopNotifications* notifications)
    : m_notifications(notifications)
{}

// A message outlives the run no more than the pill does.
NotificationOverlay::~NotificationOverlay()
{
    if (m_notifications && m_shown)
        m_notifications->close(m_shown);
}

DesktopNotifications::Notification NotificationOverlay::message(const QString& text, double seconds)
{
    return {.summary = QStringLiteral("Parlora"),
            .body = text.toHtmlEscaped(),
            .timeoutMs = int(std::lround(seconds * 1000)),
            // Like the pill's, a message is of the moment: nothing to find later in the
            // desktop's list.
            .transient = true};
}

void NotificationOverlay::showError(const QString& text)
{
    post(message(text, OverlayMessage::duration(text)));
}

void NotificationOverlay::showNotice(const QString& text, bool, double seconds)
{
    post(message(text, seconds));
}

void NotificationOverlay::post(const DesktopNotifications::Notification& notification)
{
    if (m_notifications)
        m_shown = m_notifications->show(notification, m_shown);
}
