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
    // Whether openPane would find a page to open: the desktop has one and its settings
    // program is installed. A button that would do nothing is not offered.
    virtual bool canOpenPane(Pane pane) = 0;
};
