// The dictation road through the delegate with recording doubles of the microphone, the
// overlay, the history, the account and the ducker, against the loopback gateway peer: what
// reaches the gateway, what is pasted, what the user is shown, and that nothing is left
// running after any ending.
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/account/Usage.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"

#include "DictationDoubles.h"
#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "FakeKeyMonitor.h"
#include "GatewayPeer.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "RecordingKeySender.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QTemporaryDir home;
const bool homeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    return true;
}();

using Action = ShortcutEngine::Action;
using Kind = AppDelegate::Status::Kind;
using Step = GatewayPeer::Step;

ShortcutBinding holdBinding()
{
    return {QUuid::createUuid(), Shortcut(ModifierKeys::rightOption), TriggerMode::hold};
}
ShortcutBinding toggleBinding()
{
    return {QUuid::createUuid(),
            Shortcut(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand}),
            TriggerMode::toggle};
}

class DelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(homeSet);
        QDir(home.path()).removeRecursively();
        ASSERT_TRUE(peer.listen());
        setServer(peer.url());
        Settings::setShortcutBindings({holdBinding(), toggleBinding()});
        accessibility.caretAfter(QStringLiteral("Start."));
    }

    static void setServer(const QUrl& url)
    {
        DefaultsStore::standard().setValue(SettingsKey::serverURL, url.toString());
    }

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
                             .ducker = ducker,
                             .network = network,
                             .makeAccount = {}};
        services.makeAccount = [this](bool) -> std::unique_ptr<AccountPort> {
            auto account = std::make_unique<FakeAccount>();
            this->account = account.get();
            account->email = signedInAs;
            return account;
        };
        services.trayIcon = trayIcon;
        services.errorResetMs = errorResetMs;
        services.hotkeyRetryMs = hotkeyRetryMs;
        services.beep = [this] { ++beeps; };
        auto delegate = std::make_unique<AppDelegate>(services);
        delegate->launch();
        // The launch's account read lands on the event loop.
        testenv::waitFor([&] { return delegate->accountState().signedIn() == bool(signedInAs); },
                         1000);
        return delegate;
    }

    void answer(std::initializer_list<Step> steps)
    {
        peer.setScript(GatewayPeer::Script{QList<Step>(steps)});
    }

    bool waitForStatus(AppDelegate& d, Kind kind, int ms = 5000)
    {
        return testenv::waitFor([&] { return d.status().kind == kind; }, ms);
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
    FakeKeyMonitor keyMonitor;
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
    int hotkeyRetryMs = 2000;
    bool trayIcon = false;
    int beeps = 0;
};

TEST_F(DelegateTest, HoldRecordingStreamsToTheGatewayAndPastesTheFinalText)
{
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"Hello world.","raw":"hello world",)"
                       R"("polished":true,"reason":"ok","totalMs":412})"),
            Step::close(1000)});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_EQ(d->status().kind, Kind::recording);
    capture.deliver();
    capture.deliver();
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() >= 3; }));
    d->handle(Action::stop());
    EXPECT_EQ(d->status().kind, Kind::processing);
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));

    // start, the two chunks and the partial one handed over at stop, then stop.
    const auto frames = peer.frames(1);
    ASSERT_EQ(frames.size(), 5);
    const QJsonObject start = frames[0].json();
    EXPECT_EQ(start.value("type"), "start");
    EXPECT_EQ(start.value("sampleRate"), 16000);
    EXPECT_EQ(start.value("kind"), "dictation");
    EXPECT_EQ(start.value("sessionId").toString(), start.value("sessionId").toString().toLower());
    EXPECT_FALSE(start.contains("token")); // a custom server without a sign-in
    EXPECT_TRUE(frames[1].binary && frames[2].binary && frames[3].binary);
    EXPECT_EQ(frames[3].data.size(), 1600);
    EXPECT_EQ(frames[4].json().value("type"), "stop");

    // After "Start." a sentence gets a space; the paste chord went out once.
    EXPECT_EQ(clipboard.text(), QStringLiteral(" Hello world."));
    EXPECT_EQ(keys.presses.size(), 1);
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_TRUE(history.rows[0].inserted);
    EXPECT_EQ(history.rows[0].result.raw, "hello world");
    ASSERT_TRUE(d->lastResult());
    EXPECT_EQ(d->lastResult()->totalMs, 412);
    EXPECT_EQ(overlay.calls,
              (QStringList{"show", "processing", "finish:success", "finish:dismissed"}));
    EXPECT_EQ(ducker.calls, (QStringList{"recover", "duck:0.2", "restore", "restore"}));
    EXPECT_EQ(announcer.posted, (QStringList{localized("ax.recording"), localized("ax.processing"),
                                             localized("ax.inserted")}));
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(capture.running);
    // The inserted characters are counted for the day.
    EXPECT_EQ(TypedCharsLog::load().total(1, QDateTime::currentDateTime(), DayCalendar::current()),
              12);
}

TEST_F(DelegateTest, CancelEndsEverythingAndReachesTheGateway)
{
    answer({Step::silence()});
    auto d = make();
    d->handle(Action::start(toggleBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() >= 1; }));
    d->handle(Action::cancel());
    EXPECT_EQ(d->status().kind, Kind::idle);
    EXPECT_FALSE(capture.running);
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames().size() == 2; }));
    EXPECT_EQ(textFrames()[1].json().value("type"), "cancel");
    EXPECT_EQ(overlay.calls, (QStringList{"show:timed", "finish:dismissed"}));
    EXPECT_TRUE(history.rows.isEmpty());
    // A stop or cancel with nothing recording does nothing.
    d->handle(Action::stop());
    d->handle(Action::cancel());
    EXPECT_EQ(d->status().kind, Kind::idle);
}

TEST_F(DelegateTest, ResultBeforeTheStopStillEndsTheMicrophoneAndTheVolumeDuck)
{
    answer({Step::awaitFrames(2), Step::text(R"({"type":"final","text":"Early.","raw":"early"})"),
            Step::close(1000)});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    capture.deliver();
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));
    EXPECT_FALSE(capture.running);
    EXPECT_EQ(ducker.calls.mid(1, 2), (QStringList{"duck:0.2", "restore"}));
    EXPECT_EQ(history.rows.size(), 1);
}

TEST_F(DelegateTest, ServerErrorsShowTheirFailure)
{
    struct Case
    {
        const char* code;
        Failure failure;
        Kind status;
        int beeps;
    };
    const Case cases[] = {
        {"empty", Failure::empty, Kind::idle, 0},
        {"bad_request", Failure::outdated, Kind::error, 1},
        {"overloaded", Failure::failed, Kind::error, 1},
        {"unauthorized", Failure::signIn, Kind::error, 1}, // signed out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        overlay.calls.clear();
        beeps = 0;
        answer({Step::awaitType("stop"),
                Step::text(
                    QStringLiteral(R"({"type":"error","code":"%1","message":"m"})").arg(c.code)),
                Step::close(1000)});
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        d->handle(Action::stop());
        ASSERT_TRUE(testenv::waitFor([&] { return d->lastFailureDetail().has_value(); }));
        EXPECT_EQ(*d->lastFailureDetail(),
                  toRaw(c.failure) + QStringLiteral(" — server error %1: m").arg(c.code));
        EXPECT_EQ(d->status().kind, c.status);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_TRUE(overlay.calls.contains("error:" + localized("fail." + toRaw(c.failure))));
        EXPECT_TRUE(history.rows.isEmpty());
    }
}

TEST_F(DelegateTest, ErrorStatusReturnsToIdleAfterTheResetAndANewerFailureRestartsIt)
{
    errorResetMs = 300;
    auto d = make();
    d->fail(Failure::failed, QStringLiteral("first"));
    ASSERT_EQ(d->status().kind, Kind::error);
    QElapsedTimer clock;
    clock.start();
    testenv::waitFor([] { return false; }, 200); // let the event loop run
    d->fail(Failure::dropped);
    EXPECT_EQ(d->status(), AppDelegate::Status::error(localized("fail.dropped")));
    ASSERT_TRUE(waitForStatus(*d, Kind::idle, 2000));
    EXPECT_GE(clock.elapsed(), 480); // 300 ms after the second failure, not the first
    EXPECT_EQ(*d->lastFailureDetail(), "dropped");
    EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
}

TEST_F(DelegateTest, ClosedWithoutAResultTellsOfflineFromUnreachable)
{
    struct Case
    {
        GatewayPeer::Handshake handshake;
        bool online;
        Failure failure;
    };
    const Case cases[] = {
        {GatewayPeer::Handshake::refuse, true, Failure::unreachable},
        {GatewayPeer::Handshake::refuse, false, Failure::offline},
        {GatewayPeer::Handshake::accept, true, Failure::failed}, // closes after the stop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.failure).toStdString());
        network.online = c.online;
        GatewayPeer::Script script{{Step::awaitType("stop"), Step::close(1000)}};
        script.handshake = c.handshake;
        peer.setScript(script);
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        ASSERT_TRUE(testenv::waitFor(
            [&] { return d->lastFailureDetail().has_value() || peer.connectionsAccepted() > 0; }));
        d->handle(Action::stop());
        ASSERT_TRUE(waitForStatus(*d, Kind::error));
        EXPECT_TRUE(d->lastFailureDetail()->startsWith(toRaw(c.failure) + " — "));
        EXPECT_FALSE(capture.running);
    }
}

TEST_F(DelegateTest, GatewayDroppingMidRecordingEndsTheRecording)
{
    answer({Step::awaitFrames(2), Step::drop()});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    capture.deliver();
    ASSERT_TRUE(waitForStatus(*d, Kind::error));
    EXPECT_FALSE(capture.running);
    // The shortcut still held is forgotten, so its release starts nothing.
    d->handle(Action::stop());
    EXPECT_EQ(d->status().kind, Kind::error);
}

TEST_F(DelegateTest, StartRefusalsLeaveNothingRunning)
{
    {
        SCOPED_TRACE("default server without a sign-in");
        DefaultsStore::standard().remove(SettingsKey::serverURL);
        auto d = make();
        ASSERT_TRUE(d->needsSignIn());
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        EXPECT_EQ(d->status(), AppDelegate::Status::error(localized("fail.signIn")));
        EXPECT_EQ(*d->lastFailureDetail(), "signIn");
        EXPECT_TRUE(capture.calls.isEmpty());
        setServer(peer.url());
    }
    {
        SCOPED_TRACE("microphone denied");
        permissions.microphone = false;
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        EXPECT_EQ(*d->lastFailureDetail(), "micOff");
        EXPECT_EQ(permissions.opened, QList{SystemPermissions::Pane::microphone});
        EXPECT_TRUE(capture.calls.isEmpty());
        permissions.microphone = true;
    }
    {
        SCOPED_TRACE("capture cannot start");
        capture.startError = QStringLiteral("no microphone input");
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        EXPECT_EQ(*d->lastFailureDetail(), "micUnavailable — audio start: no microphone input");
        EXPECT_EQ(d->status().kind, Kind::error);
        testenv::waitFor([] { return false; }, 100); // let the event loop run
        EXPECT_EQ(peer.connectionsAccepted(), 0);    // the session was never opened
    }
    EXPECT_EQ(beeps, 3);
}

TEST_F(DelegateTest, MicrophoneLostMidRecordingIsMicUnavailable)
{
    answer({Step::silence()});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    capture.running = false;
    capture.onInterrupted(QStringLiteral("device gone"));
    EXPECT_EQ(*d->lastFailureDetail(), "micUnavailable — audio: device gone");
    EXPECT_EQ(d->status().kind, Kind::error);
}

TEST_F(DelegateTest, NewRecordingWhileProcessingDropsTheOldSession)
{
    // The first connection never answers; the second answers at once.
    answer({Step::silence()});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->handle(Action::stop());
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames(1).size() == 2; }));
    ASSERT_EQ(d->status().kind, Kind::processing);
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Second."})"),
            Step::close(1000)});
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    EXPECT_EQ(d->status().kind, Kind::recording);
    d->handle(Action::stop());
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 2; }));
    EXPECT_EQ(textFrames(1).last().json().value("type"), "cancel");
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_EQ(history.rows[0].result.text, "Second.");
}

TEST_F(DelegateTest, FinalResultsThatAreNotPasted)
{
    {
        SCOPED_TRACE("empty text");
        answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":""})"),
                Step::close(1000)});
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        d->handle(Action::stop());
        ASSERT_TRUE(testenv::waitFor([&] { return d->lastFailureDetail().has_value(); }));
        EXPECT_EQ(d->status().kind, Kind::idle);
        EXPECT_EQ(beeps, 0);
        EXPECT_TRUE(history.rows.isEmpty());
    }
    {
        SCOPED_TRACE("secure input");
        accessibility.focusedRole = Accessibility::Role::passwordText;
        answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"secret"})"),
                Step::close(1000)});
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        d->handle(Action::stop());
        ASSERT_TRUE(waitForStatus(*d, Kind::error));
        EXPECT_EQ(d->status().text, localized("hist.savedSecure"));
        EXPECT_EQ(beeps, 1);
        ASSERT_EQ(history.rows.size(), 1);
        EXPECT_FALSE(history.rows[0].inserted);
        EXPECT_TRUE(keys.presses.isEmpty());
    }
}

TEST_F(DelegateTest, RawFallbackShowsItsNoticeOnlyWithTheOverlayOn)
{
    for (bool showOverlay : {true, false}) {
        SCOPED_TRACE(showOverlay);
        Settings::setShowOverlay(showOverlay);
        overlay.calls.clear();
        answer({Step::awaitType("stop"),
                Step::text(R"({"type":"final","text":"a","raw":"a","reason":"timeout"})"),
                Step::close(1000)});
        auto d = make();
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        d->handle(Action::stop());
        ASSERT_TRUE(waitForStatus(*d, Kind::idle));
        EXPECT_EQ(overlay.calls.contains("notice:" + localized("polishx.rawInserted") + ":1:1.5"),
                  showOverlay);
        EXPECT_EQ(overlay.calls.contains("finish:success"), !showOverlay);
    }
}

class SignedInTest : public DelegateTest
{
protected:
    void SetUp() override
    {
        DelegateTest::SetUp();
        signedInAs = QStringLiteral("user@example.com");
    }
};

TEST_F(SignedInTest, TokenTravelsOnlyToTheServerOfItsKeyringItem)
{
    answer({Step::awaitType("stop"), Step::close(1000)});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(1).isEmpty(); }));
    EXPECT_EQ(textFrames(1)[0].json().value("token"), "access-1");
    d->handle(Action::cancel());

    // Pointed elsewhere while running: the new host gets no token.
    GatewayPeer other;
    ASSERT_TRUE(other.listen());
    other.setScript(GatewayPeer::Script{{Step::silence()}});
    setServer(other.url());
    const int requests = account->tokenRequests;
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return !other.frames().isEmpty(); }));
    EXPECT_FALSE(other.frames()[0].json().contains("token"));
    EXPECT_EQ(account->tokenRequests, requests);
}

TEST_F(SignedInTest, UnauthorizedRefreshesOnce)
{
    for (bool signsOut : {false, true}) {
        SCOPED_TRACE(signsOut);
        answer({Step::awaitType("stop"),
                Step::text(R"({"type":"error","code":"unauthorized","message":"no"})"),
                Step::close(1000)});
        auto d = make();
        account->refreshSignsOut = signsOut;
        d->handle(Action::start(holdBinding(), SessionKind::dictation));
        d->handle(Action::stop());
        ASSERT_TRUE(waitForStatus(*d, Kind::error));
        EXPECT_EQ(account->refreshes, 1);
        EXPECT_EQ(*d->lastFailureDetail(),
                  (signsOut ? QStringLiteral("signInExpired") : QStringLiteral("failed")) +
                      " — server error unauthorized: no");
        EXPECT_EQ(d->accountState().signedIn(), !signsOut);
    }
}

TEST_F(SignedInTest, UnauthorizedDuringTheRecordingStillReportsAfterTheRefresh)
{
    answer({Step::awaitFrames(1),
            Step::text(R"({"type":"error","code":"unauthorized","message":"no"})"),
            Step::close(1000)});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(waitForStatus(*d, Kind::error));
    EXPECT_FALSE(capture.running);
    EXPECT_TRUE(d->lastFailureDetail()->startsWith("failed — "));
}

TEST_F(SignedInTest, LateRefreshLeavesANewerRecordingAlone)
{
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"error","code":"unauthorized","message":"no"})"),
            Step::close(1000)});
    auto d = make();
    account->holdRefresh = true;
    account->refreshSignsOut = true;
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->handle(Action::stop());
    ASSERT_TRUE(testenv::waitFor([&] { return account->refreshes == 1; }));

    answer({Step::silence()});
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->handle(Action::stop());
    ASSERT_EQ(d->status().kind, Kind::processing);
    account->release();
    ASSERT_TRUE(testenv::waitFor([&] { return !d->accountState().signedIn(); }));
    testenv::waitFor([] { return false; }, 50); // anything else the refresh queued
    EXPECT_EQ(d->status().kind, Kind::processing);
    // The newer recording still ends on its own terms.
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->handle(Action::cancel());
    EXPECT_EQ(d->status().kind, Kind::idle);
}

TEST_F(DelegateTest, ToggleRecordingStopsAtItsLimitThroughTheShortcutEngine)
{
    Settings::setMaxToggleSeconds(0.2);
    answer({Step::silence()});
    auto d = make();
    ASSERT_TRUE(d->hotkey().isRunning());
    const ModifierKeys chord{ModifierKeys::leftControl, ModifierKeys::leftCommand};
    const double now = QDeadlineTimer::current().deadlineNSecs() / 1e9;
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, chord, now});
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys(), now + 0.05});
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    EXPECT_EQ(overlay.calls.first(), "show:timed");
    ASSERT_TRUE(waitForStatus(*d, Kind::processing, 3000));
}

TEST_F(DelegateTest, SavedShortcutsReachTheEngineAndCapturingSuspendsIt)
{
    answer({Step::silence()});
    auto d = make();
    const ShortcutBinding f9{QUuid::createUuid(), Shortcut(101, {}), TriggerMode::toggle};
    d->settingsWindow().store.save({f9}, std::nullopt, 60);
    EXPECT_EQ(Settings::shortcutBindings(), QList{f9});
    const auto press = [&](double at) {
        keyMonitor.feed({KeyMonitor::Event::Kind::keyDown, 101, false, ModifierKeys(), at});
        keyMonitor.feed({KeyMonitor::Event::Kind::keyUp, 101, false, ModifierKeys(), at + 0.05});
    };

    d->settingsWindow().store.setRecording(true); // the pane is capturing a new shortcut
    press(1);
    d->settingsWindow().store.setRecording(false);
    testenv::waitFor([] { return false; }, 50); // let queued actions arrive
    EXPECT_EQ(d->status().kind, Kind::idle);

    press(2);
    EXPECT_TRUE(waitForStatus(*d, Kind::recording));
}

TEST_F(DelegateTest, ShortcutMonitorStartsOnceInputMonitoringIsGranted)
{
    permissions.inputMonitoring = false;
    hotkeyRetryMs = 20;
    auto d = make();
    EXPECT_FALSE(d->hotkey().isRunning());
    testenv::waitFor([] { return false; }, 60);
    EXPECT_EQ(keyMonitor.starts, 0); // not tried without access
    permissions.inputMonitoring = true;
    ASSERT_TRUE(testenv::waitFor([&] { return d->hotkey().isRunning(); }, 1000));
    testenv::waitFor([] { return false; }, 60);
    EXPECT_EQ(keyMonitor.starts, 1); // and the retry stopped
}

TEST_F(DelegateTest, FloodOfFramesBeforeTheResultChangesNothing)
{
    QList<Step> steps{Step::awaitType("stop")};
    for (int i = 0; i < 2000; ++i)
        steps << Step::text(i % 2 ? R"({"type":"partial","text":"x"})" : R"({"type":"whatever"})");
    steps << Step::text(R"({"type":"ready"})") << Step::text(R"({"type":"final","text":"Done."})")
          << Step::text(R"({"type":"final","text":"Again."})") << Step::close(1000);
    peer.setScript(GatewayPeer::Script{steps});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->handle(Action::stop());
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));
    testenv::waitFor([] { return false; }, 50);
    // Only the first result counts; the session was dropped with it.
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_EQ(history.rows[0].result.text, "Done.");
    EXPECT_EQ(d->status().kind, Kind::idle);
}

TEST_F(DelegateTest, EscapeGivesUpOnAGatewayThatNeverAnswers)
{
    answer({Step::silence()});
    auto d = make();
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->handle(Action::stop());
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames().size() == 2; }));
    ASSERT_EQ(d->status().kind, Kind::processing);
    keyMonitor.feed({KeyMonitor::Event::Kind::keyDown, KeyNames::escape, false, ModifierKeys(), 5});
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames().size() == 3; }));
    EXPECT_EQ(textFrames()[2].json().value("type"), "cancel");
    EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
}

TEST_F(DelegateTest, MenuShowsTheStatusAndCopiesTheLastResult)
{
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Copied.","raw":"c"})"),
            Step::close(1000)});
    auto d = make();
    d->rebuildMenu();
    const auto header = [&] { return d->statusMenu()->actions().first()->text(); };
    const auto copyItem = [&] {
        return d->statusMenu()->findChild<QAction*>(QStringLiteral("copyResult"));
    };
    EXPECT_EQ(header(), localized("status.ready", d->shortcutHint()));
    ASSERT_TRUE(copyItem());
    EXPECT_FALSE(copyItem()->isEnabled());
    EXPECT_EQ(copyItem()->toolTip(), localized("menu.copyEmpty"));

    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    d->rebuildMenu();
    EXPECT_EQ(header(), localized("status.recordingHold"));
    d->handle(Action::stop());
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));

    d->fail(Failure::failed);
    d->rebuildMenu();
    EXPECT_EQ(header(), localized("fail.failed"));
    ASSERT_TRUE(copyItem()->isEnabled());
    copyItem()->trigger();
    EXPECT_EQ(clipboard.text(), "Copied.");
    EXPECT_EQ(d->status().kind, Kind::idle); // copying clears the error
}

TEST_F(DelegateTest, ModeItemsFollowTheLastOtherApplication)
{
    auto d = make();
    const RunningApp editor{4100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")};
    Q_EMIT frontApp.applicationActivated(editor);
    Q_EMIT frontApp.applicationActivated(
        RunningApp{QCoreApplication::applicationPid(), QStringLiteral("ombrix"), {}});
    ASSERT_TRUE(d->lastExternalApp());
    EXPECT_EQ(d->lastExternalApp()->bundleID, editor.bundleID); // this process is no front app

    d->rebuildMenu();
    QStringList titles;
    for (QAction* a : d->statusMenu()->actions())
        titles << a->text();
    EXPECT_TRUE(titles.contains(localized("menu.modeForApp", QStringLiteral("Text"))));
    // Choosing a mode with auto mode on keeps a rule for that application.
    for (QAction* a : d->statusMenu()->actions())
        if (a->data() == QStringLiteral("daily"))
            a->trigger();
    EXPECT_EQ(Settings::appModeOverrides().value(editor.bundleID), DictationMode::daily);
}

TEST_F(DelegateTest, TrayIconFollowsTheStatus)
{
    trayIcon = true;
    answer({Step::silence()});
    auto d = make();
    const auto tip = [&] { return d->trayIcon()->toolTip(); };
    EXPECT_EQ(tip(), localized("icon.idle"));
    d->handle(Action::start(holdBinding(), SessionKind::dictation));
    EXPECT_EQ(tip(), localized("icon.recording"));
    d->handle(Action::stop());
    EXPECT_EQ(tip(), localized("icon.processing"));
    d->fail(Failure::failed);
    EXPECT_EQ(tip(), localized("icon.error"));
    permissions.inputMonitoring = false; // shown once the error is over
    d->menuDidClose();
    EXPECT_EQ(tip(), localized("icon.attention"));
}

TEST_F(DelegateTest, DiagnosticsReportNamesThisSystem)
{
    auto d = make();
    d->fail(Failure::dropped, QStringLiteral("x"));
    const QStringList lines = d->diagnostics().split(u'\n');
    ASSERT_EQ(lines.size(), 15);
    EXPECT_TRUE(lines[0].startsWith("Parlora "));
    EXPECT_FALSE(lines[1].startsWith("macOS"));
    EXPECT_EQ(lines[3], "Server: " + peer.url().toString() + " (custom)");
    EXPECT_EQ(lines[4], "Signed in: no");
    EXPECT_EQ(lines[6], "Shortcut monitor: running");
    EXPECT_EQ(lines[8],
              "Command shortcut: " + Settings::commandShortcut()->shortcut.label(true) + " hold");
    EXPECT_EQ(lines[13], "Last result: -");
    EXPECT_EQ(lines[14], "Last error: dropped — x");
}

} // namespace
