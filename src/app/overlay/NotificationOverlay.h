#pragma once
// The overlay where the pill cannot be shown: on mutter every window we show takes the
// keyboard focus, so a pill would receive the paste meant for the application in front. There
// the recording pill is left out (the tray icon and the spoken announcement carry the
// recording state), and notices and errors become desktop notifications. Each message
// replaces the one before, as on the pill. GUI thread.
#include "app/dictation/OverlayPort.h"
#include "platform/DesktopNotifications.h"
#include "platform/DesktopSession.h"

#include <QPointer>

class NotificationOverlay : public OverlayPort
{
public:
    // Whether the session shows no pill and this overlay stands in for it.
    static bool replacesPill(const DesktopSession& session)
    {
        return session.kind == DesktopSession::Kind::gnomeWayland;
    }

    // notifications: null where the desktop has none (the messages are then only announced).
    explicit NotificationOverlay(DesktopNotifications* notifications);
    ~NotificationOverlay() override;

    void show(bool, const QString&, bool) override {}
    void setProcessing() override {}
    void finish(Outcome) override {}
    void setLevel(float) override {}
    void showError(const QString& text) override;
    void showNotice(const QString& text, bool ok, double seconds) override;

    // The notification's texts: the summary names the application, the body is the pill's
    // text as plain text (servers read the body as markup).
    static DesktopNotifications::Notification message(const QString& text, double seconds);

private:
    void post(const DesktopNotifications::Notification& notification);

    QPointer<DesktopNotifications> m_notifications;
    DesktopNotifications::Handle m_shown = 0;
};
