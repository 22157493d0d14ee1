#pragma once
// What the agent's helper CLI asks of the desktop: the running and the installed
// applications, bringing one forward or opening it, handing a link to the desktop, and the
// front window with synthetic keys for the multiplexer's picker.
#include "core/handoff/PlexoKeys.h"
#include "platform/FrontApp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

// An installed application as its desktop entry describes it.
struct InstalledApp
{
    QString id;          // the desktop-entry id, with ".desktop"
    QString displayName; // the Name for the user's language
    // What it answers to, in this order: the id without ".desktop", the Name for the user's
    // language, the plain Name, the GenericName and the Keywords (absent ones left out).
    QStringList names;

    bool operator==(const InstalledApp&) const = default;
};

class HelperDesk
{
public:
    virtual ~HelperDesk() = default;

    // The applications with a window the window manager manages, in its order, each once.
    virtual QList<RunningApp> runningApplications() = 0;
    // Asks the window manager to make the application's top window active; true once it is.
    virtual bool activate(const RunningApp& app) = 0;

    // The entries shown in application menus, ordered by id.
    virtual QList<InstalledApp> installedApplications() = 0;
    // Starts the entry as a menu click does; none on success, else why it failed.
    virtual std::optional<QString> launch(const InstalledApp& app) = 0;

    // Hands the link to the desktop's handler of its scheme; false when nothing took it.
    virtual bool openLink(const QUrl& link) = 0;

    virtual std::optional<RunningApp> frontApplication() = 0;
    // The active window's id; none without a window or without a display.
    virtual std::optional<quint64> frontWindow() = 0;
    // The active window's title; none without a window or without a display.
    virtual std::optional<QString> frontTitle() = 0;
    // False where keys cannot reach other windows: no X display to type into, or a Wayland
    // session whose remote-desktop keyboard is not lent.
    virtual bool canSendKeys() = 0;
    // One press and release of the key with its modifiers, into the focused window.
    virtual void sendKey(const KeyStroke& key) = 0;

    virtual void pause(std::chrono::milliseconds duration) = 0;
    virtual QString hostName() = 0;
};
