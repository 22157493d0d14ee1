#pragma once
// The dictation road over recording doubles, against the loopback gateway peer.
// DictationDesk holds what every dictation test stands on: the doubles of the desktop and of
// the flow's ports, the gateway peer, private settings and two shortcuts. DictationRig builds
// a fresh flow over them for the tests of the flow and of the status menu: each make() gives
// the flow its own inserter, permissions and account state, and its account as the
// application's launch does.
#include "app/account/AccountState.h"
#include "app/dictation/DictationFlow.h"
#include "app/dictation/TextInserter.h"
#include "app/shell/Permissions.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "DictationDoubles.h"
#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "GatewayPeer.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "RecordingKeySender.h"
#include "TestEnv.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

class DictationDesk : public ::testing::Test
{
protected:
    using Action = ShortcutEngine::Action;
    using Kind = DictationFlow::Status::Kind;
    using Step = GatewayPeer::Step;

    static ShortcutBinding holdBinding()
    {
        return {QUuid::createUuid(), Shortcut(ModifierKeys::rightOption), TriggerMode::hold};
    }
    static ShortcutBinding toggleBinding()
    {
        return {QUuid::createUuid(),
                Shortcut(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand}),
                TriggerMode::toggle};
    }

    void SetUp() override
    {
        testenv::freshXdgHome();
        ASSERT_TRUE(peer.listen());
        setServer(peer.url());
        Settings::shortcutBindings.set({holdBinding(), toggleBinding()});
        accessibility.caretAfter(QStringLiteral("Start."));
    }

    static void setServer(const QUrl& url)
    {
        DefaultsStore::standard().setValue(Settings::serverURL.name, url.toString());
    }

    void answer(std::initializer_list<Step> steps)
    {
        peer.setScript(GatewayPeer::Script{QList<Step>(steps)});
    }

    QList<GatewayPeer::Frame> textFrames(int connection = 1) const
    {
        QList<GatewayPeer::Frame> out;
        for (const auto& f : peer.frames(connection))
            if (!f.binary)
                out << f;
        return out;
    }

    GatewayPeer peer;
    MemoryPasteboard clipboard;
    RecordingKeySender keys;
    FakeAccessibility accessibility;
    FakeFrontAppMonitor frontApp;
    FakePermissions permissions;
    RecordingAnnouncer announcer;
    RecordingCapture capture;
    RecordingOverlayLog overlay;
    RecordingHistory history;
    RecordingDucker ducker;
    FakeNetworkPath network;
    FakeAccount* account = nullptr;
    std::optional<QString> signedInAs;
    int errorResetMs = 30000;
    int resultTimeoutMs = 30000;
    int beeps = 0;
};

class DictationRig : public DictationDesk
{
protected:
    // What one flow owns in the application besides the shared services.
    struct Made
    {
        explicit Made(DictationRig& rig)
            : inserter(rig.clipboard, nullptr, rig.keys, rig.accessibility, rig.frontApp,
                       rig.inserterClock)
            , permissions(rig.permissions, rig.accessibility)
            , flow(DictationFlow::Ports{.capture = rig.capture,
                                        .overlay = rig.overlay,
                                        .inserter = inserter,
                                        .history = &rig.history,
                                        .ducker = rig.ducker,
                                        .announcer = rig.announcer,
                                        .network = rig.network,
                                        .permissions = permissions,
                                        .shortcuts = rig.shortcuts,
                                        .frontApp = rig.frontApp,
                                        .accountState = accountState,
                                        .beep = [&rig] { ++rig.beeps; },
                                        .errorResetMs = rig.errorResetMs,
                                        .resultTimeoutMs = rig.resultTimeoutMs,
                                        .commands = &rig.commands,
                                        .diagnostics = rig.diagnostics,
                                        .keyboard = rig.keyboard,
                                        .refocusMs = rig.refocusMs})
        {}
        TextInserter inserter;
        Permissions permissions;
        AccountState accountState;
        FakeAccount account;
        DictationFlow flow;
    };

    // A fresh flow in place of the last one, with its account read as at launch.
    DictationFlow& make()
    {
        made.reset();
        made = std::make_unique<Made>(*this);
        account = &made->account;
        account->email = signedInAs;
        made->flow.setAccount(account, Settings::serverURL.get());
        made->flow.refreshAccount();
        testenv::waitFor([&] { return made->accountState.signedIn() == bool(signedInAs); }, 1000);
        return made->flow;
    }
    AccountState& accountState() { return made->accountState; }

    static bool waitForStatus(const DictationFlow& flow, Kind kind, int ms = 5000)
    {
        return testenv::waitFor([&] { return flow.status().kind == kind; }, ms);
    }

    RecordingShortcuts shortcuts;
    RecordingCommands commands;
    Clock* inserterClock = nullptr; // set before make(): the inserter's clock, else the wall's
    DiagnosticFolder* diagnostics = nullptr; // set before make(): recordings may be kept
    RemoteKeyboard* keyboard = nullptr;      // set before make(): keys need the desktop's leave
    int refocusMs = 2000;
    std::unique_ptr<Made> made;
};
