#pragma once
// The tray application for now: a status icon whose menu quits. No window is shown and the
// application has no taskbar entry; without a tray host it keeps running.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class TrayShell : public QObject
{
    Q_OBJECT
public:
    explicit TrayShell(QObject* parent = nullptr);

    QMenu* menu() { return &menu_; }

private:
    void rebuildMenu();

    QMenu menu_;
    QSystemTrayIcon tray_;
};

// Runs the tray application until it quits; answers the exit status.
int runApplication(int& argc, char** argv);
