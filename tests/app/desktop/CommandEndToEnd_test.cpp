// Command sessions on a private desktop: the application with its real services, the command
// shortcut pressed over XTest, the loopback gateway peer answering command frames, and the
// text-field peer in front, whose fields are read back as the commands change them.
// services: x11 dbus atspi keyring pulse
#include "app/desktop/DesktopServices.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "ActiveWindow.h"
#include "DictationDoubles.h"
#include "FakeAgentDesk.h"
#include "GatewayPeer.h"
#include "TestEnv.h"
#include "TextFieldPeer.h"
#include "XTestKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Kind = DictationFlow::Status::Kind;
using Step = GatewayPeer::Step;

// dictate() taps the key the display maps to F8, so the key code in this binding has to be that
// same key. It takes no modifiers, and in toggle mode one tap starts a recording and the next ends
// it.
const ShortcutBinding toggleF8{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};

// The real overlay, with a record of what it was asked to show.
class WatchedOverlay : public OverlayPort
{
public:
    // Keeps a reference to the services' overlay and does not own it, so no call may come through
    // here once DesktopServices is gone.
    explicit WatchedOverlay(OverlayPort& real)
        : m_real(real)
    {}
    RecordingOverlayLog log;

    // Like the calls below, this one is logged before it is passed on, so the record keeps the
    // order in which the application asked, whatever the real overlay then does.
    void show(bool timed, const QString& badge, bool command) override
    {
        log.show(timed, badge, command);
        m_real.show(timed, badge, command);
    }
    void setProcessing() override
    {
        log.setProcessing();
        m_real.setProcessing();
    }
    void finish(Outcome outcome) override
    {
        log.finish(outcome);
        m_real.finish(outcome);
    }
    void showError(const QString& text) override
    {
        log.showError(text);
        m_real.showError(text);
    }
    void showNotice(const QString& text, bool ok, double seconds) override
    {
        log.showNotice(text, ok, seconds);
        m_real.showNotice(text, ok, seconds);
    }
    // Passed on without a record: the log then holds only changes of what is shown, and the
    // filters and lookups over log.calls meet no level updates.
    void setLevel(float level) override { m_real.setLevel(level); }

private:
    OverlayPort& m_real;
};

// Writes the property on the session bus through a separate process. With --print-reply dbus-send
// waits for the answer and exits non-zero on an error reply, so true means the bus accepted the
// value, and a missing dbus-send gives false.
bool setAccessibilityEnabled(bool on)
{
    return QProcess::execute(QStringLiteral("dbus-send"),
                             {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                              "string:IsEnabled",
                              on ? "variant:boolean:true" : "variant:boolean:false"}) == 0;
}

// Asks the bus itself rather than the application, so it shows what other clients would see. A
// failed start, an error reply or no answer within five seconds leaves no "boolean true" in the
// output and reads as off.
bool accessibilityEnabled()
{
    QProcess get;
    get.start(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                            "/org/a11y/bus", "org.freedesktop.DBus.Properties.Get",
                                            "string:org.a11y.Status", "string:IsEnabled"});
    get.waitForFinished(5000);
    return get.readAllStandardOutput().contains("boolean true");
}

// A whole application is built for each case, on top of the peers. SetUp writes only the server,
// the shortcuts, the overlay switch and the onboarding mark, so a case has to set any other
// setting it depends on.
struct CommandEndToEnd : ::testing::Test
{
    GatewayPeer gateway;
    testenv::FakeAgentDesk agent; // the coding agent of hand-offs
    TextFieldPeer field;
    XTestKeys user;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<WatchedOverlay> overlay;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        for (const char* s : {"x11", "dbus", "atspi", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        // The gateway listens before its URL goes into the settings, and the settings are written
        // before the services and the application are built, so that launch already finds the
        // loopback server and both shortcuts.
        ASSERT_TRUE(gateway.listen());
        DefaultsStore::standard().setValue(Settings::serverURL.name, gateway.url().toString());
        Settings::shortcutBindings.set({toggleF8});
        Settings::commandShortcut.set(ShortcutBinding::defaultCommand());
        Settings::showOverlay.set(true);

        ASSERT_TRUE(field.start());
        ASSERT_TRUE(user.isOpen());
        // The field's window is made active before launch, since the application must find a
        // foreign window in front: the last wait of SetUp needs one, and the settings commands
        // name it.
        ASSERT_TRUE(ActiveWindow::activateWindowOf(field.pid()));

        desktop = std::make_unique<DesktopServices>();
        const AppServices real = desktop->services();
        overlay = std::make_unique<WatchedOverlay>(real.overlay);
        // The same services, the overlay watched (a reference member cannot be reseated).
        AppServices services{.keyMonitor = real.keyMonitor,
                             .clipboard = real.clipboard,
                             .selection = real.selection,
                             .keys = real.keys,
                             .accessibility = real.accessibility,
                             .frontApp = real.frontApp,
                             .permissions = real.permissions,
                             .announcer = real.announcer,
                             .audio = real.audio,
                             .overlay = *overlay,
                             .history = real.history,
                             .lastInsertion = real.lastInsertion,
                             .ducker = real.ducker,
                             .network = real.network,
                             .makeAccount = real.makeAccount};
        // Hand-offs go to the fake desk of this case, so no agent installed on the machine is
        // started.
        services.handoff = agent.config;
        Settings::onboardingDone.set(true); // no first-run window over the field
        app = std::make_unique<AppDelegate>(services);
        app->launch();
        // Keys pressed before the hotkey monitor runs would be lost, and a command about the
        // application in front needs one to have been noticed, so no case begins until both hold.
        ASSERT_TRUE(testenv::waitFor([&] { return app->hotkey().isRunning(); }));
        ASSERT_TRUE(
            testenv::waitFor([&] { return app->statusMenu()->lastExternalApp().has_value(); }));
    }
    void TearDown() override
    {
        // The switch lives on the session bus and outlasts the fixture, so a case that turned it
        // off would otherwise affect the next one. GoogleTest runs TearDown after a skipped or
        // failed SetUp too, when the pointers may still be null, which reset() accepts.
        setAccessibilityEnabled(true);
        // The application goes first because it was given references to services that
        // DesktopServices holds.
        app.reset();
        desktop.reset();
    }

    // Succeeds at once if the status already matches. Idle is also the status before a session, so
    // the helpers wait for recording first; waiting for idle straight after the key press could
    // pass before anything had begun.
    bool waitForStatus(Kind kind, int ms = 5000)
    {
        return testenv::waitFor([&] { return app->flow().status().kind == kind; }, ms);
    }
    // Binary frames carry the audio and text frames the JSON messages, so counting the binary ones
    // tells how much sound has reached the gateway on that connection.
    int audioFrames(int connection) const
    {
        int n = 0;
        for (const auto& f : gateway.frames(connection))
            n += f.binary ? 1 : 0;
        return n;
    }
    // Gives the first text frame of that type, passing over binary ones before any JSON is parsed.
    // Nothing is returned while none has arrived, so it can be polled.
    std::optional<GatewayPeer::Frame> frameOfType(int connection, const char* type) const
    {
        for (const auto& f : gateway.frames(connection))
            if (!f.binary && f.json().value("type") == QLatin1String(type))
                return f;
        return std::nullopt;
    }

    // Runs one whole dictation and leaves an insertion for later commands to edit. The raw text is
    // what "revertLast" brings back; "polished" is true only when the two differ, as with "Hello
    // world." and "hello world". A failed ASSERT here leaves this helper, not the calling test.
    void dictate(const QString& text, const QString& raw)
    {
        gateway.setScript(GatewayPeer::Script{{
            Step::awaitType("stop"),
            Step::text(QJsonDocument(QJsonObject{{"type", "final"},
                                                 {"text", text},
                                                 {"raw", raw},
                                                 {"polished", text != raw},
                                                 {"reason", "ok"}})
                           .toJson(QJsonDocument::Compact)),
            Step::close(1000),
        }});
        // Connections count from 1, so the next one is the number accepted so far plus one. It
        // must be read before the key is tapped, or the new connection might already be counted.
        const int connection = gateway.connectionsAccepted() + 1;
        const quint8 f8 = user.keyCodeOf(XK_F8);
        user.tap(f8);
        ASSERT_TRUE(waitForStatus(Kind::recording));
        // The second tap waits for sound to have arrived, so the session ends with audio sent and
        // not as an empty recording.
        ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(connection) >= 2; }));
        user.tap(f8);
        ASSERT_TRUE(waitForStatus(Kind::idle));
    }

    // Both are read on the gateway's microsecond clock, so they can be subtracted from its
    // nowUs(). stopUs stays 0 if no "stop" frame came.
    struct Timing
    {
        qint64 releasedUs = 0;
        qint64 stopUs = 0;
    };
    // Holds the command shortcut while a little audio streams, then lets go; the gateway
    // answers with the command.
    Timing command(const QString& raw, const QString& action, const QJsonObject& fields = {})
    {
        gateway.setScript(GatewayPeer::Script::command(raw, action, fields));
        const int connection = gateway.connectionsAccepted() + 1;
        // These three modifiers have to match ShortcutBinding::defaultCommand(), which SetUp
        // installs. The shortcut is held for the length of the recording, unlike the F8 toggle.
        const quint8 keys[] = {user.keyCodeOf(XK_Control_L), user.keyCodeOf(XK_Shift_L),
                               user.keyCodeOf(XK_Super_L)};
        for (quint8 k : keys)
            user.press(k);
        Timing t;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failure the keys are therefore still released, and none stays
        // pressed on the display.
        EXPECT_TRUE(waitForStatus(Kind::recording));
        EXPECT_TRUE(testenv::waitFor([&] { return audioFrames(connection) >= 3; }));
        // Taken before the first key goes up, since letting go of any one of them may already end
        // the recording.
        t.releasedUs = gateway.nowUs();
        for (quint8 k : keys)
            user.release(k);
        EXPECT_TRUE(testenv::waitFor([&] { return frameOfType(connection, "stop").has_value(); }));
        if (const auto stop = frameOfType(connection, "stop"))
            t.stopUs = stop->atUs;
        return t;
    }
    bool endsIdle() { return waitForStatus(Kind::idle); }
    QString lastNotice() const
    {
        // The log is not cleared between commands, so this is the latest notice of the whole case:
        // if a command shows none, the one before it is returned. With no notice at all the result
        // is a null string.
        const QStringList n = overlay->log.calls.filter(QStringLiteral("notice:"));
        return n.isEmpty() ? QString() : n.last();
    }
    static QString notice(const QString& text, bool ok)
    {
        // Builds the line the log writes for a two-second notice. The bool prints as 1 or 0 and
        // 2.0 as 2, so notice("x", true) gives "notice:x:1:2".
        return QStringLiteral("notice:%1:%2:%3").arg(text).arg(ok).arg(2.0);
    }
    void report(const char* what, const Timing& t, qint64 effectUs)
    {
        // Microseconds become milliseconds: a release at 1000000 and an effect at 1042500 print
        // 42.5 ms. The figures are only printed, with no limit checked, and include the time the
        // test took to notice the new text.
        std::printf("[ timing ] %s: key release -> effect in the field %.1f ms, "
                    "command frame -> effect %.1f ms\n",
                    what, (effectUs - t.releasedUs) / 1000.0, (effectUs - t.stopUs) / 1000.0);
    }
};

// Each command edits what the one before it left, so the order matters. The field goes from "Hello
// world." to "Good morning.", "hello world", "Good morning.", empty and "Good morning." again.
TEST_F(CommandEndToEnd, LastInsertionCommandsEditTheFocusedField)
{
    ASSERT_TRUE(field.set(QStringLiteral("line"), QString()));
    ASSERT_TRUE(field.focus(QStringLiteral("line")));
    dictate(QStringLiteral("Hello world."), QStringLiteral("hello world"));
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello world.")));

    Timing t = command(QStringLiteral("replace it with good morning"),
                       QStringLiteral("replaceLast"), {{"text", "Good morning."}, {"lang", "en"}});
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Good morning.")));
    report("replace", t, gateway.nowUs());
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmdx.replacedEn"), true));
    // The command session sent the text it was about to edit.
    const QJsonObject start = gateway.frames(2).first().json();
    EXPECT_EQ(start.value("kind"), "command");
    EXPECT_EQ(start.value("lastText"), "Hello world.");
    EXPECT_EQ(overlay->log.badge, localized("modes.command"));
    EXPECT_TRUE(overlay->log.calls.contains("show:command"));

    t = command(QStringLiteral("back to the raw text"), QStringLiteral("revertLast"));
    // Reverting reaches back past the replacement to the raw text of the dictation, not to "Hello
    // world.", which was the polished form.
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("hello world")));
    report("revert", t, gateway.nowUs());
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), QStringLiteral("notice:%1:1:2").arg(localized("hist.reverted")));

    command(QStringLiteral("undo that"), QStringLiteral("undoEdit"));
    // Undo takes back only the latest edit, the revert, and so returns the replacement and not the
    // dictated text.
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Good morning.")));
    ASSERT_TRUE(endsIdle());

    t = command(QStringLiteral("delete it"), QStringLiteral("deleteLast"));
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QString()));
    report("delete", t, gateway.nowUs());
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmdx.deleted"), true));

    command(QStringLiteral("undo that"), QStringLiteral("undoEdit"));
    // The deleted text comes back whole, although the edit before the deletion had itself been
    // undone.
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Good morning.")));
    ASSERT_TRUE(endsIdle());
}

TEST_F(CommandEndToEnd, EnterOnlyWhileOnAndNewLineNeverIntoAPassword)
{
    ASSERT_TRUE(field.set(QStringLiteral("text"), QStringLiteral("one")));
    ASSERT_TRUE(field.focus(QStringLiteral("text")));

    Settings::enterCommandEnabled.set(false);
    command(QStringLiteral("press enter"), QStringLiteral("pressEnter"));
    ASSERT_TRUE(endsIdle());
    // A refused command still ends idle and explains itself with a notice whose ok flag is false.
    EXPECT_EQ(lastNotice(), notice(localized("cmdx.enterOff"), false));

    Settings::enterCommandEnabled.set(true);
    Timing t = command(QStringLiteral("press enter"), QStringLiteral("pressEnter"));
    ASSERT_TRUE(field.waitForText(QStringLiteral("text"), QStringLiteral("one\n")));
    report("Enter", t, gateway.nowUs());
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmdx.sent"), true));
    // Only the Enter of the second command reached the field.
    EXPECT_EQ(field.text(QStringLiteral("text")), "one\n");

    t = command(QStringLiteral("new line"), QStringLiteral("insertNewline"));
    // The line break of the Enter is still there, so the new line makes two.
    ASSERT_TRUE(field.waitForText(QStringLiteral("text"), QStringLiteral("one\n\n")));
    report("new line", t, gateway.nowUs());
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmdx.newline"), true));

    ASSERT_TRUE(field.set(QStringLiteral("password"), QStringLiteral("pw")));
    ASSERT_TRUE(field.focus(QStringLiteral("password")));
    command(QStringLiteral("new line"), QStringLiteral("insertNewline"));
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("hist.secureSkipped"), false));
    // Idle does not prove that no key is still on its way, so events run a little longer before
    // the password field is read; a late line break would show up here.
    testenv::pumpFor(300);
    EXPECT_EQ(field.text(QStringLiteral("password")), "pw");
}

TEST_F(CommandEndToEnd, SettingsCommandsNameTheApplicationAndUnknownOnesTheirText)
{
    ASSERT_TRUE(field.set(QStringLiteral("line"), QString()));
    ASSERT_TRUE(field.focus(QStringLiteral("line")));
    const std::optional<FrontApp> front = app->statusMenu()->lastExternalApp();
    ASSERT_TRUE(front);
    // Starts with automatic mode on, the manual mode at dev and no overrides, so that every value
    // checked below differs from its starting one and must have been changed by a command.
    Settings::setModeSettings(ModeSettings{true, DictationMode::dev, {}});
    Settings::polishEnabled.set(true);

    command(QStringLiteral("everyday mode here"), QStringLiteral("setMode"), {{"mode", "daily"}});
    ASSERT_TRUE(endsIdle());
    const QString daily = DictationFlow::modeName(DictationMode::daily);
    EXPECT_EQ(lastNotice(), notice(localized("cmd.setModeApp", front->name, daily), true));
    // With automatic mode on, the choice is stored for the application in front, under its
    // bundleID, and not as the manual mode.
    EXPECT_EQ(Settings::appModeOverrides.get().value(front->bundleID), DictationMode::daily);

    command(QStringLiteral("stop following the app"), QStringLiteral("setAutoMode"),
            {{"on", false}});
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmd.autoOff", daily), true));
    EXPECT_FALSE(Settings::autoModeEnabled.get());
    // The manual mode was dev at the start. Turning automatic mode off carries over the mode in
    // effect for the application in front, which the previous command had made daily.
    EXPECT_EQ(Settings::manualMode.get(), DictationMode::daily);

    command(QStringLiteral("no polishing"), QStringLiteral("setPolish"), {{"on", false}});
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmdx.polishOff"), true));
    EXPECT_FALSE(Settings::polishEnabled.get());

    // This answer lacks the "unlisted" mark that the hand-off case below sends, so the command
    // ends in a notice quoting the spoken words.
    command(QStringLiteral("make me a coffee"), QStringLiteral("brewCoffee"));
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(),
              notice(localized("cmd.unknown", QStringLiteral("make me a coffee")), false));
    EXPECT_TRUE(field.text(QStringLiteral("line")).isEmpty());
}

// An instruction the gateway does not know, and marks as close to no listed command, goes to the
// coding agent with the application in front; the notices tell the start and then the answer.
TEST_F(CommandEndToEnd, AnUnknownUnlistedCommandIsHandedToTheAgent)
{
    ASSERT_TRUE(field.focus(QStringLiteral("line")));
    const std::optional<FrontApp> front = app->statusMenu()->lastExternalApp();
    ASSERT_TRUE(front);
    Settings::handoffEnabled.set(true);
    command(QStringLiteral("터미널 창을 오른쪽으로 옮겨 줘"), QStringLiteral("unknown"),
            {{"unlisted", true}});
    ASSERT_TRUE(endsIdle());
    const auto notices = [&] { return overlay->log.calls.filter(QStringLiteral("notice:")); };
    // The session is idle as soon as the hand-off has started, while the agent's answer comes
    // later from outside it, hence the longer wait for a second notice.
    ASSERT_TRUE(testenv::waitFor([&] { return notices().size() >= 2; }, 10000));
    EXPECT_EQ(notices(), QStringList({notice(localized("handoff.started"), true),
                                      notice(QStringLiteral("끝났어요"), true)}));
    const QStringList argv = agent.recorded()["argv"].toVariant().toStringList();
    EXPECT_EQ(argv.last(), QStringLiteral("터미널 창을 오른쪽으로 옮겨 줘"));
    // If the option were absent, indexOf() would give -1 and value(0) the first argument, so the
    // check would fail without reading outside the list.
    EXPECT_TRUE(argv.value(argv.indexOf("--append-system-prompt") + 1)
                    .contains(QStringLiteral("사용자의 지금 맨 앞 앱: %1.").arg(front->name)));
    EXPECT_TRUE(field.text(QStringLiteral("line")).isEmpty());
}

TEST_F(CommandEndToEnd, WithAccessibilityOffEditingCommandsAskForIt)
{
    ASSERT_TRUE(field.set(QStringLiteral("line"), QString()));
    ASSERT_TRUE(field.focus(QStringLiteral("line")));
    dictate(QStringLiteral("Hello world."), QStringLiteral("hello world"));
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello world.")));

    // The first command that finds it off switches accessibility on, on the bus itself, and
    // asks for the command again; switched off once more, the next one only says it is off.
    ASSERT_TRUE(setAccessibilityEnabled(false));
    command(QStringLiteral("delete it"), QStringLiteral("deleteLast"));
    ASSERT_TRUE(endsIdle());
    EXPECT_EQ(lastNotice(), notice(localized("cmd.axSwitchedOn"), false));
    EXPECT_TRUE(accessibilityEnabled());
    ASSERT_TRUE(setAccessibilityEnabled(false));
    // Both rounds speak the same words: the action in the gateway's answer decides what is done,
    // and the raw text plays no part.
    for (const char* action : {"deleteLast", "insertNewline"}) {
        SCOPED_TRACE(action);
        command(QStringLiteral("delete it"), QString::fromLatin1(action));
        ASSERT_TRUE(endsIdle());
        EXPECT_EQ(lastNotice(), notice(localized("cmd.axOff"), false));
    }
    // Leaves time for a late edit to arrive, so that the unchanged text shows that neither the
    // deletions nor the new line took place.
    testenv::pumpFor(300);
    EXPECT_EQ(field.text(QStringLiteral("line")), "Hello world.");
}

} // namespace
