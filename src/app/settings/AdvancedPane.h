#pragma once
// The Advanced pane: the gateway address in use (read-only, without any user name or
// password), copying the diagnostics report, and the diagnostic recordings: on or off, show
// their folder, delete them all.
#include <QWidget>

#include <functional>

class Announcer;
class DiagnosticFolder;
class Pasteboard;
class QCheckBox;
class QLabel;
class QLineEdit;

class AdvancedPane : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<QString()> diagnostics; // the report
        Pasteboard& clipboard;
        Announcer& announcer;
        DiagnosticFolder& folder;
    };

    explicit AdvancedPane(Services services, QWidget* parent = nullptr);

    // Reads the settings again (the window calls it when it is shown or activated).
    void reload();

private:
    void copyDiagnostics();

    Services m_services;
    QLineEdit* m_address;
    QLabel* m_defaultMarker;
    QWidget* m_copied;
    QCheckBox* m_recording;
};
