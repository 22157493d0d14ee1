#pragma once
// The application delegate over the recording doubles of DictationDesk, with a key monitor
// played by the test and the fake coding agent for hand-offs: make() builds and launches a
// delegate as main does.
#include "app/shell/AppDelegate.h"
#include "core/settings/Settings.h"

#include "DictationRig.h"
#include "FakeAgentDesk.h"
#include "FakeKeyMonitor.h"
#include "RecordingLastInsertion.h"

#include <QList>
#include <gtest/gtest.h>

#include <memory>

class DelegateRig : public DictationDesk
{
protected:
    std::unique_ptr<AppDelegate> make()
    {
        AppServices services{.keyMonitor = keyMonitor,
                             .clipboard = clipboard,
                             .selection = nullptr,
                             .keys = keys,
                             .accessibility = accessibility,
                             .frontApp = frontApp,
                             .permissions = permissions,
                             .announcer = announcer,
                             .audio = capture,
                             .overlay = overlay,
                             .history = &history,
                             .lastInsertion = lastInsertion,
                             .ducker = ducker,
                             .network = network,
                             .makeAccount = {}};
        services.makeAccount = [this](bool) -> std::unique_ptr<AccountPort> {
            auto account = std::make_unique<FakeAccount>();
            this->account = account.get();
            account->email = signedInAs;
            account->holdEmail = holdEmail;
            return account;
        };
        services.projects = projects;
        services.pickProjectFolder = pickProjectFolder;
        services.confirmProjectImport = confirmProjectImport;
        services.trayIcon = trayIcon;
        services.errorResetMs = errorResetMs;
        services.hotkeyRetryMs = hotkeyRetryMs;
        services.beep = [this] { ++beeps; };
        services.handoff = agent.config;
        services.approvalServer = approvalServer;
        services.session = session;
        services.notifications = notifications;
        // The first-run window stays away unless a test is about it.
        Settings::onboardingDone.set(onboarded);
        auto delegate = std::make_unique<AppDelegate>(services);
        delegate->launch();
        // The launch's account read lands on the event loop.
        testenv::waitFor([&] { return delegate->accountState().signedIn() == bool(signedInAs); },
                         1000);
        return delegate;
    }

    bool waitForStatus(AppDelegate& d, Kind kind, int ms = 5000)
    {
        return testenv::waitFor([&] { return d.flow().status().kind == kind; }, ms);
    }

    // The flow's status now and every one it takes from now on, in order, once per change.
    // A short-lived one
    // (processing that the gateway's answer ends at once) can fall between two looks of
    // waitForStatus on a loaded machine; the trail still has it.
    static std::shared_ptr<QList<Kind>> statusTrail(AppDelegate& d)
    {
        DictationFlow& flow = d.flow();
        auto trail = std::make_shared<QList<Kind>>(QList<Kind>{flow.status().kind});
        QObject::connect(&flow, &DictationFlow::statusChanged, &flow, [trail, &flow] {
            if (trail->last() != flow.status().kind)
                trail->append(flow.status().kind);
        });
        return trail;
    }

    FakeKeyMonitor keyMonitor;
    testenv::FakeAgentDesk agent; // hand-offs never reach a real agent
    QString approvalServer;       // whose approval requests count; the test's own when empty
    RecordingLastInsertion control;
    LastInsertionControl* lastInsertion = &control; // null: the history keeps no last insertion
    bool holdEmail = false;
    int hotkeyRetryMs = 2000;
    bool trayIcon = false;
    // The project vocabulary's places and dialogs; the real ones unless a test sets them.
    ProjectServices::Config projects;
    // No dialog ever shows under test: the picker is cancelled, the question answered no.
    std::function<std::optional<QString>()> pickProjectFolder = [] {
        return std::optional<QString>();
    };
    std::function<void(const QString&, std::function<void(bool)>)> confirmProjectImport =
        [](const QString&, std::function<void(bool)> answer) { answer(false); };
    bool onboarded = true;
    DesktopSession session; // an X11 session unless a test says otherwise
    DesktopNotifications* notifications = nullptr;
};
