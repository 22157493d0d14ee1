#pragma once
// The application in front and the notices of another one becoming active.
#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <optional>

// A running application as the desktop describes it.
struct RunningApp
{
    qint64 pid = 0;   // 0 when its window does not tell
    QString bundleID; // its desktop-entry id without ".desktop"; empty when unknown
    QString name;     // the localised name of its desktop entry; empty when it has none
    bool operator==(const RunningApp&) const = default;
};

// What the application keeps of a running application other than itself.
struct FrontApp
{
    QString bundleID;
    QString name; // the localised name, or the bundle identifier when there is none

    bool operator==(const FrontApp&) const = default;

    // Absent for an application without a bundle identifier and for this process itself.
    static std::optional<FrontApp> from(const RunningApp& app,
                                        qint64 ownPid = QCoreApplication::applicationPid());
};

// Watches which application is in front. Without a desktop to ask (no X display, a Wayland
// compositor that tells nothing) there is never a front application and no notice comes.
class FrontAppMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrontAppMonitor() override = default;

    virtual std::optional<RunningApp> frontmostApplication() = 0;

Q_SIGNALS:
    // Another application became active (not merely another window of the same one).
    void applicationActivated(const RunningApp& app);
};
