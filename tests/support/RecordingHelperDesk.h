#pragma once
// A desktop for the helper CLI's tests: running and installed applications, a front window
// with an id and a title, and a record of what the tool asked for (activations, launches,
// links, keys). onKey lets a test play the front window's answer to each key (a title change,
// another window coming to the front), onWindowLook what happens before each look at the
// front window. Pauses pass no time.
#include "platform/HelperDesk.h"

#include <functional>

class RecordingHelperDesk : public HelperDesk
{
public:
    QList<RunningApp> running;
    QList<InstalledApp> installed;
    std::optional<QString> launchFailure;
    bool linkTaken = true;
    std::optional<RunningApp> front;
    std::optional<quint64> window = 1;
    std::optional<QString> title;
    bool keysPossible = true;
    bool activationTaken = true; // the window manager makes the window active
    QString host = QStringLiteral("laptop");
    std::function<void(const KeyStroke&)> onKey;
    std::function<void()> onWindowLook;

    QList<RunningApp> activated;
    QList<InstalledApp> launched;
    QList<QUrl> links;
    QList<KeyStroke> keys;
    int installedLookups = 0;
    std::chrono::milliseconds paused{0};

    QList<RunningApp> runningApplications() override { return running; }
    bool activate(const RunningApp& app) override
    {
        activated << app;
        return activationTaken;
    }
    QList<InstalledApp> installedApplications() override
    {
        ++installedLookups;
        return installed;
    }
    std::optional<QString> launch(const InstalledApp& app) override
    {
        launched << app;
        return launchFailure;
    }
    bool openLink(const QUrl& link) override
    {
        links << link;
        return linkTaken;
    }
    std::optional<RunningApp> frontApplication() override { return front; }
    std::optional<quint64> frontWindow() override
    {
        if (onWindowLook)
            onWindowLook();
        return window;
    }
    std::optional<QString> frontTitle() override { return title; }
    bool canSendKeys() override { return keysPossible; }
    void sendKey(const KeyStroke& key) override
    {
        keys << key;
        if (onKey)
            onKey(key);
    }
    void pause(std::chrono::milliseconds duration) override { paused += duration; }
    QString hostName() override { return host; }
};
