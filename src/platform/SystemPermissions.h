#pragma once
// What the desktop lets this process do, and its settings pages for it. Accessibility trust
// is the accessibility layer's to tell.
#include <QString>

class SystemPermissions
{
public:
    enum class Pane { microphone, accessibility, inputMonitoring, keyboard };

    virtual ~SystemPermissions() = default;

    virtual bool microphoneAuthorized() = 0;
    // Whether global key events can be watched (Input Monitoring).
    virtual bool inputMonitoringGranted() = 0;
    // Opens the desktop's settings page for the pane where it has one; answers whether it did.
    virtual bool openPane(Pane pane) = 0;
};
