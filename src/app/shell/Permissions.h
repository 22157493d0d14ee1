#pragma once
// The privacy permissions the application needs: the microphone, Accessibility (reading and
// editing the focused text) and Input Monitoring (watching the global shortcut). Callers test
// the states themselves before acting.
#include "platform/Accessibility.h"
#include "platform/SystemPermissions.h"

#include <QObject>

#include <functional>

class Permissions
{
public:
    using Pane = SystemPermissions::Pane;

    Permissions(SystemPermissions& system, Accessibility& accessibility);

    bool microphoneAuthorized() const { return m_system.microphoneAuthorized(); }
    // Whether the accessibility layer may be used (asked within its call time-out).
    bool accessibilityTrusted() const
    {
        return m_accessibility.isTrusted(Accessibility::callDeadline());
    }
    bool inputMonitoringGranted() const { return m_system.inputMonitoringGranted(); }

    // Asks for microphone access; the answer comes later, on the context's thread, and not at
    // all once the context is gone.
    void requestMicrophone(QObject* context, std::function<void(bool granted)> completion);

    // Opens the desktop's settings page for the pane; nothing happens where there is none.
    void openSettings(Pane pane);
    // Whether openSettings would find a page to open.
    bool canOpenSettings(Pane pane) const { return m_system.canOpenPane(pane); }

    // Linux has no settings page with an accessibility switch for one application: the
    // application flips the session's switch itself. True when it is on afterwards. What the
    // user is told is the caller's (DictationFlow::switchAccessibilityOn).
    bool switchAccessibilityOn();
    // Whether this run already switched accessibility on (or tried to).
    bool triedAccessibilitySwitch() const { return m_triedAccessibility; }

private:
    SystemPermissions& m_system;
    Accessibility& m_accessibility;
    bool m_triedAccessibility = false;
};
