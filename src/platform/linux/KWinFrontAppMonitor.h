#pragma once
// The front application of a Plasma Wayland session, from a KWin script of ours: it reports
// the active window's process id, app id (its class) and caption at start and on every
// activation, and we name the application as on X11 (WindowAppIdentity). The recording pill's
// own window is never reported: KWin activates it for an instant before handing the focus
// back (KWinOverlayWindowPolicy), and that must not read as another application in front.
// Where KWin is not on the bus there is never a front application; a caller that wants
// another source then (the accessibility bus's active window) checks isConnected().
#include "platform/FrontApp.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/WindowAppIdentity.h"

#include <QDBusConnection>

#include <memory>

class KWinScript;

class KWinFrontAppMonitor : public FrontAppMonitor
{
    Q_OBJECT
public:
    // What KWin tells of the active window.
    struct WindowFacts
    {
        qint64 pid = 0;
        QString caption;
        QString resourceClass; // a Wayland window's app id; an X client's WM_CLASS class
        QString resourceName;  // an X client's WM_CLASS instance
        QString desktopFileName;
        QString id;       // KWin's internal id of the window (a UUID)
        int stacking = 0; // its place in the stacking order, bottom first
    };

    explicit KWinFrontAppMonitor(QObject* parent = nullptr,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 DesktopEntries entries = DesktopEntries(),
                                 QString procRoot = QStringLiteral("/proc"));
    ~KWinFrontAppMonitor() override;

    // Whether the script runs in KWin.
    bool isConnected() const;
    std::optional<RunningApp> frontmostApplication() override;
    // The script reports the front a moment after it starts: for a caller that asks once
    // (a short-lived process), runs the event loop until the first report or the time-out.
    std::optional<RunningApp> waitForFront(int timeoutMs = 1000);
    // The active window's caption as KWin last reported it; none without one.
    std::optional<QString> frontCaption() const;

    RunningApp identify(const WindowFacts& facts);
    // What the naming reads of KWin's facts.
    static WindowAppIdentity::Facts identityFacts(const WindowFacts& facts);
    // The facts in the script's report of one window; none for "no window".
    static std::optional<WindowFacts> parse(const QString& payload);
    // The script's function that turns a window into its report, for other scripts of ours.
    static QString factsFunction();

private:
    QString onCall(const QString& method, const QString& payload);

    WindowAppIdentity m_identity;
    std::unique_ptr<KWinScript> m_script;
    std::optional<WindowFacts> m_front;
    std::optional<RunningApp> m_last;
};
