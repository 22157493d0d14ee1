// The dictation road through the flow with recording doubles of the microphone, the overlay,
// the history, the account, the ducker and the shortcut engine, against the loopback gateway
// peer: what reaches the gateway, what is pasted, what the user is shown, and that nothing is
// left running after any ending.
#include "app/dictation/DictationFlow.h"
#include "app/shell/StringsBundle.h"
#include "core/account/Usage.h"

#include "DictationRig.h"
#include "ManualClock.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using FlowTest = DictationRig;

TEST_F(FlowTest, HoldRecordingStreamsToTheGatewayAndPastesTheFinalText)
{
    // The peer holds its answer until the client's stop has arrived, so the result cannot overtake
    // the end of the recording.
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"Hello world.","raw":"hello world",)"
                       R"("polished":true,"reason":"ok","totalMs":412})"),
            Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    // The start takes effect within the call; no waiting is needed before audio is delivered.
    ASSERT_EQ(d.status().kind, Kind::recording);
    capture.deliver();
    capture.deliver();
    // The start frame and two chunks have to be at the peer before the stop, so that the frames
    // counted below have a fixed order.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() >= 3; }));
    d.handle(Action::stop());
    EXPECT_EQ(d.status().kind, Kind::processing);
    ASSERT_TRUE(waitForStatus(d, Kind::idle));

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
    // The chunk handed over at the stop is a short one of 1600 bytes; the audio left in the
    // microphone's buffer is sent and not dropped.
    EXPECT_EQ(frames[3].data.size(), 1600);
    EXPECT_EQ(frames[4].json().value("type"), "stop");

    // After "Start." a sentence gets a space; the paste chord went out once.
    EXPECT_EQ(clipboard.text(), QStringLiteral(" Hello world."));
    EXPECT_EQ(keys.presses.size(), 1);
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_TRUE(history.rows[0].inserted);
    // The history keeps the unpolished transcript beside the text that was pasted.
    EXPECT_EQ(history.rows[0].result.raw, "hello world");
    ASSERT_TRUE(d.lastResult());
    EXPECT_EQ(d.lastResult()->totalMs, 412);
    EXPECT_EQ(overlay.calls,
              (QStringList{"show", "processing", "finish:success", "finish:dismissed"}));
    // The launch's "recover" before these is the delegate's (AppDelegate_test).
    EXPECT_EQ(ducker.calls, (QStringList{"duck:0.2", "restore", "restore"}));
    // The announcements follow the road of the recording: begun, being processed, inserted.
    EXPECT_EQ(announcer.posted, (QStringList{localized("ax.recording"), localized("ax.processing"),
                                             localized("ax.inserted")}));
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(capture.running);
    // The inserted characters are counted for the day.
    EXPECT_EQ(TypedCharsLog::load().total(1, QDateTime::currentDateTime(), DayCalendar::current()),
              12);
}

TEST_F(FlowTest, CancelEndsEverythingAndReachesTheGateway)
{
    answer({Step::silence()});
    DictationFlow& d = make();
    d.handle(Action::start(toggleBinding(), SessionKind::dictation));
    // Waits for the start frame, so that the cancel has an open session to travel over.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() >= 1; }));
    d.handle(Action::cancel());
    // The user sees the end at once; the cancel frame reaches the gateway afterwards.
    EXPECT_EQ(d.status().kind, Kind::idle);
    EXPECT_FALSE(capture.running);
    // Start and cancel are the only text frames: a cancelled recording sends no stop.
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames().size() == 2; }));
    EXPECT_EQ(textFrames()[1].json().value("type"), "cancel");
    // A toggle recording shows its pill with the time, and a cancel takes it down without passing
    // through the processing state.
    EXPECT_EQ(overlay.calls, (QStringList{"show:timed", "finish:dismissed"}));
    EXPECT_TRUE(history.rows.isEmpty());
    // A stop or cancel with nothing recording does nothing.
    d.handle(Action::stop());
    d.handle(Action::cancel());
    EXPECT_EQ(d.status().kind, Kind::idle);
}

TEST_F(FlowTest, ResultBeforeTheStopStillEndsTheMicrophoneAndTheVolumeDuck)
{
    // The peer answers after the start frame and one chunk, while the microphone is still on and
    // no stop has been given.
    answer({Step::awaitFrames(2), Step::text(R"({"type":"final","text":"Early.","raw":"early"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    capture.deliver();
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    EXPECT_FALSE(capture.running);
    // Just the first two calls are compared: what matters is that the duck is followed by a
    // restore although no stop came.
    EXPECT_EQ(ducker.calls.mid(0, 2), (QStringList{"duck:0.2", "restore"}));
    EXPECT_EQ(history.rows.size(), 1);
    // The shortcut still held is forgotten with the recording.
    EXPECT_EQ(shortcuts.calls, QStringList{"reset"});
}

TEST_F(FlowTest, ServerErrorsShowTheirFailure)
{
    struct Case
    {
        const char* code;
        Failure failure;
        Kind status;
        int beeps;
    };
    // An empty result is not treated as an error: the status goes back to idle and nothing beeps,
    // though its message is still shown. The other codes end in the error status with one beep.
    const Case cases[] = {
        {"empty", Failure::empty, Kind::idle, 0},
        {"bad_request", Failure::outdated, Kind::error, 1},
        {"overloaded", Failure::failed, Kind::error, 1},
        {"unauthorized", Failure::signIn, Kind::error, 1}, // signed out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The doubles live through the whole test while each round makes a new flow, so what they
        // recorded is cleared by hand.
        overlay.calls.clear();
        beeps = 0;
        answer({Step::awaitType("stop"),
                Step::text(
                    QStringLiteral(R"({"type":"error","code":"%1","message":"m"})").arg(c.code)),
                Step::close(1000)});
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        // Waits for the detail and not for the error status, which the "empty" case does not
        // reach.
        ASSERT_TRUE(testenv::waitFor([&] { return d.lastFailureDetail().has_value(); }));
        // The detail is the failure's raw name, then the server's code and message, as in "failed
        // — server error overloaded: m".
        EXPECT_EQ(*d.lastFailureDetail(),
                  toRaw(c.failure) + QStringLiteral(" — server error %1: m").arg(c.code));
        EXPECT_EQ(d.status().kind, c.status);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_TRUE(overlay.calls.contains("error:" + localized("fail." + toRaw(c.failure))));
        EXPECT_TRUE(history.rows.isEmpty());
    }
}

TEST_F(FlowTest, ErrorStatusReturnsToIdleAfterTheResetAndANewerFailureRestartsIt)
{
    // A short reset time, so that the second failure can come 200 ms into it.
    errorResetMs = 300;
    DictationFlow& d = make();
    capture.startError = QStringLiteral("first");
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_EQ(d.status().kind, Kind::error);
    QElapsedTimer clock;
    clock.start();
    testenv::pumpFor(200);
    permissions.microphone = false; // the newer failure: one without a detail
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    EXPECT_EQ(d.status(), DictationFlow::Status::error(localized("fail.micOff")));
    ASSERT_TRUE(waitForStatus(d, Kind::idle, 2000));
    // 200 ms of pumping and a full 300 ms after the second failure make 500 ms, with 20 ms of
    // slack. If the first failure's timer were still running, idle would come at about 300 ms.
    EXPECT_GE(clock.elapsed(), 480); // 300 ms after the second failure, not the first
    // The detail outlives the error status, and it is the newer failure's.
    EXPECT_EQ(*d.lastFailureDetail(), "micOff");
    EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
}

TEST_F(FlowTest, ClosedWithoutAResultTellsOfflineFromUnreachable)
{
    struct Case
    {
        GatewayPeer::Handshake handshake;
        bool online;
        Failure failure;
    };
    // The same refused handshake counts as unreachable or offline depending on what the network
    // reports. A connection that was accepted and then closed without a result is a plain failure.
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
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        // A refused connection may fail before the stop; an accepted one waits for it. Whichever
        // comes first ends this wait.
        ASSERT_TRUE(testenv::waitFor(
            [&] { return d.lastFailureDetail().has_value() || peer.connectionsAccepted() > 0; }));
        // When the failure has already come, the stop finds no recording and changes nothing.
        d.handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::error));
        EXPECT_TRUE(d.lastFailureDetail()->startsWith(toRaw(c.failure) + " — "));
        EXPECT_FALSE(capture.running);
    }
}

TEST_F(FlowTest, GatewayDroppingMidRecordingEndsTheRecording)
{
    // Drops the connection after the start frame and one chunk, in the middle of the recording and
    // without a closing handshake.
    answer({Step::awaitFrames(2), Step::drop()});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    capture.deliver();
    ASSERT_TRUE(waitForStatus(d, Kind::error));
    EXPECT_FALSE(capture.running);
    // The shortcut still held is forgotten, so its release starts nothing.
    EXPECT_EQ(shortcuts.calls, QStringList{"reset"});
    // The stop from the shortcut's late release must not turn the error into processing.
    d.handle(Action::stop());
    EXPECT_EQ(d.status().kind, Kind::error);
}

TEST_F(FlowTest, StartRefusalsLeaveNothingRunning)
{
    {
        SCOPED_TRACE("default server without a sign-in");
        // Without a stored address the default server is used, and that one needs a sign-in.
        DefaultsStore::standard().remove(Settings::serverURL.name);
        DictationFlow& d = make();
        ASSERT_TRUE(d.needsSignIn());
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        EXPECT_EQ(d.status(), DictationFlow::Status::error(localized("fail.signIn")));
        EXPECT_EQ(*d.lastFailureDetail(), "signIn");
        // The refusal comes before the microphone is touched, so there is nothing to stop
        // afterwards.
        EXPECT_TRUE(capture.calls.isEmpty());
        // The blocks below need the loopback server again, which takes a recording without a
        // sign-in.
        setServer(peer.url());
    }
    {
        SCOPED_TRACE("microphone denied");
        permissions.microphone = false;
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        EXPECT_EQ(*d.lastFailureDetail(), "micOff");
        // Being denied the microphone also opens the settings page where it can be allowed.
        EXPECT_EQ(permissions.opened, QList{SystemPermissions::Pane::microphone});
        EXPECT_TRUE(capture.calls.isEmpty());
        permissions.microphone = true;
    }
    {
        SCOPED_TRACE("capture cannot start");
        capture.startError = QStringLiteral("no microphone input");
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        // "audio start" marks a capture that did not begin; one that breaks off later is reported
        // with "audio" alone.
        EXPECT_EQ(*d.lastFailureDetail(), "micUnavailable — audio start: no microphone input");
        EXPECT_EQ(d.status().kind, Kind::error);
        // The connection opened with the start is closed again without a single frame.
        EXPECT_TRUE(testenv::waitFor(
            [&] { return peer.connectionsEnded() == peer.connectionsAccepted(); }, 2000));
        // The two counts are also equal while both are still zero, so the wait can end before the
        // connection has arrived. The extra time lets it arrive, and the counts are compared
        // again.
        testenv::pumpFor(50);
        EXPECT_EQ(peer.connectionsEnded(), peer.connectionsAccepted());
        EXPECT_TRUE(peer.frames().isEmpty());
    }
    // One beep for each of the three refusals.
    EXPECT_EQ(beeps, 3);
    // Each refusal forgot the shortcut that asked for the recording.
    EXPECT_EQ(shortcuts.calls, (QStringList{"reset", "reset", "reset"}));
}

// A keyring unlocked after launch: the sign-in it holds is looked for once more at the
// start, before the recording is refused.
TEST_F(FlowTest, ASignInFoundSinceLaunchLetsTheRecordingStart)
{
    DefaultsStore::standard().remove(Settings::serverURL.name);
    DictationFlow& d = make();
    ASSERT_TRUE(d.needsSignIn());
    // Set after make(), so the flow was created signed out and has to look again when the
    // recording starts.
    account->email = QStringLiteral("user@example.com");
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    EXPECT_TRUE(waitForStatus(d, Kind::recording));
    EXPECT_TRUE(accountState().signedIn());
    EXPECT_EQ(beeps, 0);
    d.handle(Action::cancel());
    setServer(peer.url());
}

TEST_F(FlowTest, MicrophoneLostMidRecordingIsMicUnavailable)
{
    answer({Step::silence()});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    // The double is stopped by hand first, as a lost device would be, and then reports the
    // interruption.
    capture.running = false;
    capture.onInterrupted(QStringLiteral("device gone"));
    EXPECT_EQ(*d.lastFailureDetail(), "micUnavailable — audio: device gone");
    EXPECT_EQ(d.status().kind, Kind::error);
}

TEST_F(FlowTest, NewRecordingWhileProcessingDropsTheOldSession)
{
    // The first connection never answers; the second answers at once.
    answer({Step::silence()});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    // The first connection has its start and stop by now, so the script set below serves the
    // second connection.
    ASSERT_TRUE(testenv::waitFor([&] { return textFrames(1).size() == 2; }));
    ASSERT_EQ(d.status().kind, Kind::processing);
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Second."})"),
            Step::close(1000)});
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    EXPECT_EQ(d.status().kind, Kind::recording);
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 2; }));
    // The session that was replaced is told so: after start and stop its last frame is a cancel.
    EXPECT_EQ(textFrames(1).last().json().value("type"), "cancel");
    // The history has the second result alone; the dropped session leaves no row.
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_EQ(history.rows[0].result.text, "Second.");
}

// The paste target asks for the text right after the chord: the history, the status, the
// pill and the announcement wait until it has read, or until the bound, so the GUI thread is
// free to answer it.
TEST_F(FlowTest, WhatFollowsTheInsertionWaitsForThePasteTargetToRead)
{
    // With the clock in the test's hands, the inserter's waiting moves on when the test advances
    // it and not with real time.
    ManualClock clock;
    inserterClock = &clock;
    const int bound = TextInserter::deliveryWaitMs;
    // The inserter's times are in milliseconds, the manual clock counts in seconds.
    const double step = TextInserter::deliveryCheckMs / 1000.0;
    struct Case
    {
        const char* name;
        std::optional<int> readAtMs; // none: never read
        int doneAtMs;
    };
    // In the first round the target reads after 4 ms and that ends the wait. In the second it does
    // not read, and the bound ends it.
    for (const Case& c : {Case{"read soon", 4, 4}, Case{"never read", std::nullopt, bound}}) {
        SCOPED_TRACE(c.name);
        answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Hello."})"),
                Step::close(1000)});
        // The wait below looks for exactly one chord, so the one from the round before must be
        // gone.
        keys.presses.clear();
        history.rows.clear();
        announcer.posted.clear();
        overlay.calls.clear();
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        ASSERT_TRUE(testenv::waitFor([&] { return keys.presses.size() == 1; }));
        const double start = clock.elapsed();
        // One millisecond before the end, 3 ms in the first round, everything that follows the
        // insertion must still be held back.
        clock.advanceTo(start + (c.doneAtMs - 1) / 1000.0);
        EXPECT_EQ(d.status().kind, Kind::processing);
        EXPECT_TRUE(history.rows.isEmpty());
        EXPECT_FALSE(announcer.posted.contains(localized("ax.inserted")));
        EXPECT_FALSE(overlay.calls.contains("finish:success"));
        if (c.readAtMs) {
            clock.advanceTo(start + *c.readAtMs / 1000.0);
            // Reading the clipboard stands for the paste target fetching the text; this read is
            // what the inserter waits for.
            EXPECT_EQ(clipboard.read(), u" Hello.");
        }
        // The inserter looks at intervals, so it may notice the read up to one check later; the
        // extra step covers that.
        clock.advanceTo(start + c.doneAtMs / 1000.0 + step);
        EXPECT_EQ(d.status().kind, Kind::idle);
        ASSERT_EQ(history.rows.size(), 1);
        EXPECT_TRUE(history.rows[0].inserted);
        EXPECT_EQ(announcer.posted.last(), localized("ax.inserted"));
        EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
        // Lets the inserter's restore limit run out, so that nothing from this round is pending
        // when the next one begins.
        clock.advance(TextInserter::restoreLimitMs / 1000.0);
    }

    // A recording begun while the text waits keeps its status and its pill; the row is kept.
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Hello."})"),
            Step::close(1000)});
    keys.presses.clear();
    history.rows.clear();
    overlay.calls.clear();
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_TRUE(testenv::waitFor([&] { return keys.presses.size() == 1; }));
    EXPECT_TRUE(history.rows.isEmpty());
    // The first text has been sent out but not yet read when this recording takes over the status
    // and the pill.
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    // Past the bound and one more check, so the wait for the first text is certainly over.
    clock.advance(bound / 1000.0 + step);
    EXPECT_EQ(d.status().kind, Kind::recording);
    // The row belongs to the first dictation: its text was inserted, whatever the flow is doing by
    // now.
    EXPECT_EQ(history.rows.size(), 1);
    EXPECT_FALSE(overlay.calls.contains("finish:success"));
    d.handle(Action::cancel());
}

TEST_F(FlowTest, FinalResultsThatAreNotPasted)
{
    {
        SCOPED_TRACE("empty text");
        // A final result with empty text ends like the server's "empty" error: a failure detail,
        // but an idle status, no beep and no row in the history.
        answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":""})"),
                Step::close(1000)});
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        ASSERT_TRUE(testenv::waitFor([&] { return d.lastFailureDetail().has_value(); }));
        EXPECT_EQ(d.status().kind, Kind::idle);
        EXPECT_EQ(beeps, 0);
        EXPECT_TRUE(history.rows.isEmpty());
    }
    {
        SCOPED_TRACE("secure input");
        // With a password field in focus the result is turned away from insertion and reported as
        // an error.
        accessibility.focusedRole = Accessibility::Role::passwordText;
        answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"secret"})"),
                Step::close(1000)});
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::error));
        EXPECT_EQ(d.status().text, localized("hist.savedSecure"));
        EXPECT_EQ(beeps, 1);
        ASSERT_EQ(history.rows.size(), 1);
        EXPECT_FALSE(history.rows[0].inserted);
        EXPECT_TRUE(history.rows[0].secret); // kept for this run, never written
        // No paste chord goes out: the text must not be typed into the field.
        EXPECT_TRUE(keys.presses.isEmpty());
    }
}

TEST_F(FlowTest, AccessibilityOffIsSwitchedOnAtTheFirstFailureOfARun)
{
    // A start leaves the earlier error status at once, so the error waited for here belongs to
    // this dictation and not to the one before.
    const auto dictate = [&](DictationFlow& d) {
        answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Hello."})"),
                Step::close(1000)});
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        return waitForStatus(d, Kind::error);
    };
    accessibility.trusted = false;
    // The request is still made and counted, but trusted stays false.
    accessibility.enables = false; // a desktop that refuses the switch
    DictationFlow& d = make();
    ASSERT_TRUE(dictate(d));
    EXPECT_EQ(accessibility.enableRequests, 1);
    EXPECT_EQ(d.status().text, localized("fail.axOff"));
    EXPECT_EQ(permissions.opened, QList{SystemPermissions::Pane::accessibility});
    // Only the first failure of a run tries: later ones go to the settings page.
    ASSERT_TRUE(dictate(d));
    EXPECT_EQ(accessibility.enableRequests, 1);
    // One settings page for each of the two failed dictations, whether or not the switch was
    // tried.
    EXPECT_EQ(permissions.opened.size(), 2);

    permissions.opened.clear();
    accessibility.enables = true;
    DictationFlow& fresh = make(); // a new run
    ASSERT_TRUE(dictate(fresh));
    // The count belongs to the double and goes on across flows: one try from the first flow, one
    // from this one.
    EXPECT_EQ(accessibility.enableRequests, 2);
    // The switch succeeds, yet this dictation still ends with the error status: it is not pasted
    // afterwards, and the message tells the user what has changed.
    EXPECT_TRUE(accessibility.trusted);
    EXPECT_EQ(fresh.status().text, localized("ax.switchedOn"));
    EXPECT_TRUE(announcer.posted.contains(localized("ax.switchedOn")));
    EXPECT_TRUE(permissions.opened.isEmpty());
    EXPECT_EQ(clipboard.text(), "Hello."); // the text waits on the clipboard
    // All three dictations are kept in the history, so none of the texts is lost.
    ASSERT_EQ(history.rows.size(), 3);
    EXPECT_FALSE(history.rows.last().inserted);
    EXPECT_TRUE(keys.presses.isEmpty());
}

TEST_F(FlowTest, SwitchingAccessibilityOnFromTheMenuSaysSo)
{
    accessibility.trusted = false;
    DictationFlow& d = make();
    int changes = 0;
    // Counts the signals, so that a menu showing the accessibility state learns of the change
    // exactly once.
    QObject::connect(&d, &DictationFlow::statusChanged, [&] { ++changes; });
    d.switchAccessibilityOn();
    EXPECT_TRUE(accessibility.trusted);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(overlay.calls.contains("notice:" + localized("ax.switchedOnMenu") + ":0:6"));
    EXPECT_TRUE(announcer.posted.contains(localized("ax.switchedOnMenu")));

    accessibility.trusted = false;
    accessibility.enables = false;
    d.switchAccessibilityOn();
    // When the desktop refuses the switch, the settings page is what is left to offer.
    EXPECT_EQ(permissions.opened, QList{SystemPermissions::Pane::accessibility});
}

TEST_F(FlowTest, RawFallbackShowsItsNoticeOnlyWithTheOverlayOn)
{
    // The result has the reason "timeout" and a text equal to its raw transcript, so it was not
    // polished. Both rounds get the same answer and differ in the setting alone.
    for (bool showOverlay : {true, false}) {
        SCOPED_TRACE(showOverlay);
        Settings::showOverlay.set(showOverlay);
        overlay.calls.clear();
        answer({Step::awaitType("stop"),
                Step::text(R"({"type":"final","text":"a","raw":"a","reason":"timeout"})"),
                Step::close(1000)});
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::idle));
        // With the overlay on, the notice takes the place of the success mark; with it off, the
        // ending is the usual one.
        EXPECT_EQ(overlay.calls.contains("notice:" + localized("polishx.rawInserted") + ":1:1.5"),
                  showOverlay);
        EXPECT_EQ(overlay.calls.contains("finish:success"), !showOverlay);
    }
}

TEST_F(FlowTest, ToggleRecordingTicksTheShortcutEngineAtItsLimit)
{
    // A limit of 0.2 seconds, so that it is reached within the test.
    Settings::maxToggleSeconds.set(0.2);
    answer({Step::silence()});
    DictationFlow& d = make();
    d.handle(Action::start(toggleBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return shortcuts.calls.contains("tick"); }, 3000));
    // One tick and nothing else: reaching the limit neither repeats the tick nor resets the
    // engine.
    EXPECT_EQ(shortcuts.calls, QStringList{"tick"});
    d.handle(Action::cancel());

    // The limit of a toggle recording that a newer recording replaced sends no tick.
    shortcuts.calls.clear();
    d.handle(Action::start(toggleBinding(), SessionKind::dictation));
    d.handle(Action::cancel());
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    // Twice the limit. A tick now would come either from the cancelled toggle recording or from a
    // limit wrongly given to the hold recording.
    testenv::pumpFor(400);
    EXPECT_TRUE(shortcuts.calls.isEmpty());
    EXPECT_EQ(d.status().kind, Kind::recording);
}

TEST_F(FlowTest, FloodOfFramesBeforeTheResultChangesNothing)
{
    QList<Step> steps{Step::awaitType("stop")};
    // Even frames have a type the flow does not know, odd ones are partial results; neither may
    // end the session or fail it.
    for (int i = 0; i < 2000; ++i)
        steps << Step::text(i % 2 ? R"({"type":"partial","text":"x"})" : R"({"type":"whatever"})");
    // Two finals in a row: the second would add another row if the session were still listening.
    steps << Step::text(R"({"type":"ready"})") << Step::text(R"({"type":"final","text":"Done."})")
          << Step::text(R"({"type":"final","text":"Again."})") << Step::close(1000);
    peer.setScript(GatewayPeer::Script{steps});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    // The peer has worked through its whole script by then, including the second final.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));
    testenv::pumpFor(50); // frames the gateway sent after the result
    // Only the first result counts; the session was dropped with it.
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_EQ(history.rows[0].result.text, "Done.");
    EXPECT_EQ(d.status().kind, Kind::idle);
}

TEST_F(FlowTest, AGatewayThatNeverAnswersEndsTheSessionAfterTheResultTimeout)
{
    // A short time-out, set before the flows are made.
    resultTimeoutMs = 300;
    struct Case
    {
        bool online;
        // The same silence is reported as a failure when the network is up and as offline when it
        // is down.
        Failure failure;
    } cases[] = {{true, Failure::failed}, {false, Failure::offline}};
    // Connections are numbered from 1, one for each round; the number picks this round's frames
    // from those the peer has collected.
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.online);
        ++connection;
        network.online = c.online;
        overlay.calls.clear();
        answer({Step::silence()});
        DictationFlow& d = make();
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        // Timed from the stop itself: the gateway sees the stop frame later on a busy machine.
        QElapsedTimer clock;
        clock.start();
        d.handle(Action::stop());
        ASSERT_TRUE(testenv::waitFor([&] { return textFrames(connection).size() == 2; }));
        testenv::pumpFor(150);
        // About half of the 300 ms has passed.
        EXPECT_EQ(d.status().kind, Kind::processing); // not before the time-out
        ASSERT_TRUE(waitForStatus(d, Kind::error));
        // The full time-out less 20 ms of slack for the timers.
        EXPECT_GE(clock.elapsed(), 280);
        EXPECT_EQ(d.status().text, localized("fail." + toRaw(c.failure)));
        EXPECT_TRUE(d.lastFailureDetail()->startsWith(toRaw(c.failure) + " — "));
        EXPECT_TRUE(overlay.calls.contains("error:" + localized("fail." + toRaw(c.failure))));
        EXPECT_TRUE(announcer.posted.contains(localized("fail." + toRaw(c.failure))));
        // After start and stop comes a third text frame: the gateway is told that nobody waits for
        // the result any more.
        ASSERT_TRUE(testenv::waitFor([&] { return textFrames(connection).size() == 3; }));
        EXPECT_EQ(textFrames(connection).last().json().value("type"), "cancel");
        EXPECT_TRUE(history.rows.isEmpty());
    }
}

TEST_F(FlowTest, AResultInTimeIsNotFailedByTheTimeoutLater)
{
    resultTimeoutMs = 200;
    answer({Step::awaitType("stop"), Step::text(R"({"type":"final","text":"Done."})"),
            Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    // Well beyond the 200 ms, so a timer left running after the result would have fired.
    testenv::pumpFor(350);
    EXPECT_EQ(d.status().kind, Kind::idle);
    EXPECT_EQ(beeps, 0);
}

TEST_F(FlowTest, CommandSessionHandsItsTranscriptAndResultOverAndEnds)
{
    const ShortcutBinding command = *Settings::commandShortcut.get();
    DictationFlow& d = make();
    // A dictation's transcript is nobody's business.
    answer({Step::awaitType("stop"), Step::text(R"({"type":"transcript","text":"hello"})"),
            Step::text(R"({"type":"final","text":"Hello.","raw":"hello"})"), Step::close(1000)});
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    // The peer did send a transcript for the dictation; the flow must not pass it on to the
    // commands.
    EXPECT_TRUE(commands.transcripts.isEmpty());
    EXPECT_TRUE(commands.results.isEmpty());

    // The second command frame comes after the session ended: it changes nothing.
    overlay.calls.clear();
    announcer.posted.clear();
    answer({Step::awaitType("stop"), Step::text(R"({"type":"transcript","text":"delete it"})"),
            Step::text(R"({"type":"command","action":"deleteLast","raw":"delete it"})"),
            Step::text(R"({"type":"command","action":"pressEnter","raw":"enter"})"),
            Step::close(1000)});
    d.handle(Action::start(command, SessionKind::command));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    // By the end of the second connection the peer has also sent the extra command frame, so the
    // single result below shows that it was ignored.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 2; }));
    EXPECT_EQ(commands.transcripts, QStringList{"delete it"});
    ASSERT_EQ(commands.results.size(), 1);
    EXPECT_TRUE(commands.results[0].action.is<CommandAction::DeleteLast>());
    EXPECT_EQ(commands.results[0].raw, "delete it");
    // The command handler's answer is shown as a notice in place of the success mark, and the pill
    // is then dismissed.
    EXPECT_EQ(overlay.calls,
              (QStringList{"show:command", "processing", "notice:Done:1:2", "finish:dismissed"}));
    EXPECT_EQ(announcer.posted.last(), "Done");
    ASSERT_TRUE(d.lastResult()); // still the dictation's: a command is no result to copy
    EXPECT_EQ(d.lastResult()->text, "Hello.");

    // An outcome already told (or untold) ends the session without a notice.
    commands.answer.reset();
    overlay.calls.clear();
    answer({Step::awaitType("stop"), Step::text(R"({"type":"command","action":"undoEdit"})"),
            Step::close(1000)});
    d.handle(Action::start(command, SessionKind::command));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    EXPECT_EQ(overlay.calls, (QStringList{"show:command", "processing", "finish:dismissed"}));
}

TEST_F(FlowTest, ClearErrorEndsOnlyAnError)
{
    answer({Step::silence()});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    // During a recording this must change nothing: neither the status nor the session may be
    // touched.
    d.clearError();
    EXPECT_EQ(d.status().kind, Kind::recording);
    d.handle(Action::cancel());

    capture.startError = QStringLiteral("busy");
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_EQ(d.status().kind, Kind::error);
    d.clearError();
    // The error ends at once, without waiting for its reset time, and its pill goes with it.
    EXPECT_EQ(d.status().kind, Kind::idle);
    EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
}

// Signs the user in before a test makes its flow. The base set-up has to run first, since the
// sign-in is added to what it prepares.
class SignedInFlowTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        signedInAs = QStringLiteral("user@example.com");
    }
};

TEST_F(SignedInFlowTest, TokenTravelsOnlyToTheServerOfItsKeyringItem)
{
    answer({Step::awaitType("stop"), Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(1).isEmpty(); }));
    // The sign-in belongs to the server in use, so the start frame carries its access token.
    EXPECT_EQ(textFrames(1)[0].json().value("token"), "access-1");
    d.handle(Action::cancel());

    // Pointed elsewhere while running: the new host gets no token.
    GatewayPeer other;
    ASSERT_TRUE(other.listen());
    other.setScript(GatewayPeer::Script{{Step::silence()}});
    setServer(other.url());
    // Taken before the second start. The count must not move: for a foreign server the account is
    // not even asked for a token.
    const int requests = account->tokenRequests;
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] { return !other.frames().isEmpty(); }));
    EXPECT_FALSE(other.frames()[0].json().contains("token"));
    EXPECT_EQ(account->tokenRequests, requests);
}

TEST_F(SignedInFlowTest, UnauthorizedRefreshesOnce)
{
    for (bool signsOut : {false, true}) {
        SCOPED_TRACE(signsOut);
        answer({Step::awaitType("stop"),
                Step::text(R"({"type":"error","code":"unauthorized","message":"no"})"),
                Step::close(1000)});
        DictationFlow& d = make();
        // Set once the flow exists. The count of refreshes is 1 in both rounds, so it begins anew
        // with each flow.
        account->refreshSignsOut = signsOut;
        d.handle(Action::start(holdBinding(), SessionKind::dictation));
        d.handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::error));
        // A single refresh, with no second attempt after it.
        EXPECT_EQ(account->refreshes, 1);
        // If the refresh ends the sign-in, the user is told that it has expired. If it succeeds,
        // the dictation still counts as failed and is not sent again.
        EXPECT_EQ(*d.lastFailureDetail(),
                  (signsOut ? QStringLiteral("signInExpired") : QStringLiteral("failed")) +
                      " — server error unauthorized: no");
        EXPECT_EQ(accountState().signedIn(), !signsOut);
    }
}

TEST_F(SignedInFlowTest, UnauthorizedDuringTheRecordingStillReportsAfterTheRefresh)
{
    // The error comes right after the start frame, so the refresh begins while the recording is
    // running and without a stop.
    answer({Step::awaitFrames(1),
            Step::text(R"({"type":"error","code":"unauthorized","message":"no"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(waitForStatus(d, Kind::error));
    // The microphone is off by the time the failure is reported, although the test gave no stop.
    EXPECT_FALSE(capture.running);
    EXPECT_TRUE(d.lastFailureDetail()->startsWith("failed — "));
}

TEST_F(SignedInFlowTest, LateRefreshLeavesANewerRecordingAlone)
{
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"error","code":"unauthorized","message":"no"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    // Keeps the refresh open until release() is called, so that a newer recording can begin in
    // between.
    account->holdRefresh = true;
    account->refreshSignsOut = true;
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_TRUE(testenv::waitFor([&] { return account->refreshes == 1; }));

    // This connection stays silent, so a change in the status below could only come from the old
    // session's refresh.
    answer({Step::silence()});
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::stop());
    ASSERT_EQ(d.status().kind, Kind::processing);
    account->release();
    // The refresh does take effect on the account: the user is signed out.
    ASSERT_TRUE(testenv::waitFor([&] { return !accountState().signedIn(); }));
    testenv::pumpFor(50); // anything else the refresh queued
    // The failure of the old session must not be reported over the newer one, which is still
    // waiting for its own result.
    EXPECT_EQ(d.status().kind, Kind::processing);
    // The newer recording still ends on its own terms.
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    d.handle(Action::cancel());
    EXPECT_EQ(d.status().kind, Kind::idle);
}

} // namespace
