// Command sessions through the delegate, with recording doubles and the loopback gateway
// peer answering command frames: what the start message carries, what each command does to
// the last insertion, the keyboard, the clipboard and the settings, and how its outcome is
// told.
#include "app/dictation/TextInserter.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "DelegateRig.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using Press = RecordingKeySender::Press;
using Notice = CommandPort::Notice;

// Fixture for command sessions: it drives the delegate's flow against the scripted gateway peer
// and reads the outcome from the recording doubles. runCommand() carries one session to its end,
// and the tests then compare what the overlay, key sender, clipboard and settings hold. The
// doubles keep recording between sessions, so a test that runs several must clear them in between.
class CommandTest : public DelegateRig
{
protected:
    // Reads the optional without a check, so a command shortcut must be set in the settings.
    static ShortcutBinding commandBinding() { return *Settings::commandShortcut.get(); }

    // One command session from the press of its shortcut to its end.
    void runCommand(AppDelegate& d, const GatewayPeer::Script& script)
    {
        // The script has to be in place before the session starts, since the peer may be contacted
        // as soon as recording begins.
        peer.setScript(script);
        // Frames are looked up by connection number, counted from 1. Taken before the start, this
        // is the number the new session will get: after two earlier sessions it is 3.
        const int connection = peer.connectionsAccepted() + 1;
        d.flow().handle(Action::start(commandBinding(), SessionKind::command));
        ASSERT_EQ(d.flow().status().kind, Kind::recording);
        // Stopping waits until the peer holds the first text frame, so the start message is there
        // for a test to read, however short the session. An ASSERT failing in here leaves just
        // this helper; the calling test goes on.
        ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(connection).isEmpty(); }));
        d.flow().handle(Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::idle));
    }
    static QString noticeCall(const Notice& n)
    {
        // Rebuilds the string the overlay double records: text, ok as 1 or 0, then the seconds.
        // The 2.0 prints as 2, so a notice "Deleted" with ok true gives "notice:Deleted:1:2".
        return QStringLiteral("notice:%1:%2:%3").arg(n.text).arg(n.ok).arg(2.0);
    }
    // Keeps the notices in the order shown and drops other overlay calls such as "show:command"
    // and "finish:dismissed".
    QStringList notices() const { return overlay.calls.filter(QStringLiteral("notice:")); }
};

// The settings are chosen to disagree with what a command must send: manual mode daily and one
// vocabulary word. The dictation at the end runs under the same settings and does send both, which
// shows that the command left them out by its kind.
TEST_F(CommandTest, CommandSessionIsHeardInTheDeveloperModeWithTheLastTextAndNoVocabulary)
{
    Settings::autoModeEnabled.set(false);
    Settings::manualMode.set(DictationMode::daily);
    Settings::userVocab.set({UserVocabEntry{QStringLiteral("Parlora"), {}}});
    control.text = QStringLiteral("Hello world.");
    auto d = make();
    // The start message is what matters here, so the result the peer sends back can be any action.
    runCommand(*d, GatewayPeer::Script::command(QStringLiteral("enter"), QStringLiteral("xyz")));

    const QJsonObject start = textFrames(1).first().json();
    EXPECT_EQ(start.value("kind"), "command");
    EXPECT_EQ(start.value("mode"), "dev");
    EXPECT_EQ(start.value("lastText"), "Hello world.");
    EXPECT_FALSE(start.contains("userVocab"));
    EXPECT_EQ(overlay.calls.first(), "show:command");
    EXPECT_EQ(overlay.badge, localized("modes.command"));

    // Without a usable last insertion there is no last text; a dictation never sends one.
    control.text.reset();
    runCommand(*d, GatewayPeer::Script::command(QStringLiteral("enter"), QStringLiteral("xyz")));
    EXPECT_FALSE(textFrames(2).first().json().contains("lastText"));
    // The text is put back before the dictation, so a missing lastText there comes from the
    // session's kind and not from having no text to send.
    control.text = QStringLiteral("Hello world.");
    answer({Step::silence()});
    d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
    // The third connection, after two command sessions. This dictation is not stopped; its start
    // frame is all the test needs.
    ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(3).isEmpty(); }));
    const QJsonObject dictation = textFrames(3).first().json();
    EXPECT_FALSE(dictation.contains("lastText"));
    EXPECT_EQ(dictation.value("mode"), "daily");
    EXPECT_TRUE(dictation.contains("userVocab"));
}

TEST_F(CommandTest, EachCommandDoesWhatItSaysAndTellsItsOutcome)
{
    // One row is a command, the state it meets and what must follow. Rows are filled by position,
    // so a row that changes a late flag must spell out the ones before it: "true, false, false,
    // false" keeps accessibility trusted, Enter off and no password field, and makes the control
    // refuse.
    struct Case
    {
        const char* name;
        const char* action;
        QJsonObject fields;
        // The edits the control must receive, in order and with nothing besides; its lastText
        // queries are taken out before comparing.
        QStringList controlCalls;
        std::optional<Notice> notice; // none: the delegate tells nothing itself
        QList<Press> presses;
        bool trusted = true;
        bool enterOn = false;
        bool passwordField = false;
        bool controlAnswers = true;
        // Whether the accessibility page of the system settings must have been opened. It goes
        // with the axOff notice in this table.
        bool paneOpened = false;
    };
    // A new line is delivered as a paste chord, while the Enter command presses the key itself
    // with no modifier.
    const Press paste{TextInserter::keyV, EventFlags::command};
    const Press enter{36, 0};
    const Notice axOff{localized("cmd.axOff"), false};
    // Some rows fix an order of checks. Enter while switched off and without accessibility reports
    // enterOff and opens no page, so its own switch is looked at first. The unknown rows quote the
    // words heard, "make coffee", and not the action name "makeCoffee".
    const Case cases[] = {
        {"replace in English",
         "replaceLast",
         {{"text", "Good morning."}, {"lang", "en"}},
         {"replaceLast:Good morning."},
         Notice{localized("cmdx.replacedEn"), true},
         {}},
        {"replace refused",
         "replaceLast",
         {{"text", "Good morning."}},
         {"replaceLast:Good morning."},
         Notice{localized("cmdx.nothing"), false},
         {},
         true,
         false,
         false,
         false},
        {"delete", "deleteLast", {}, {"deleteLast"}, Notice{localized("cmdx.deleted"), true}, {}},
        // Revert and undo tell their outcome through the history, also without accessibility.
        {"revert", "revertLast", {}, {"revertLast"}, std::nullopt, {}},
        {"undo without accessibility", "undoEdit", {}, {"undoEdit"}, std::nullopt, {}, false},
        {"delete without accessibility",
         "deleteLast",
         {},
         {},
         axOff,
         {},
         false,
         false,
         false,
         true,
         true},
        {"Enter", "pressEnter", {}, {}, Notice{localized("cmdx.sent"), true}, {enter}, true, true},
        {"Enter while off, without accessibility",
         "pressEnter",
         {},
         {},
         Notice{localized("cmdx.enterOff"), false},
         {},
         false},
        {"Enter without accessibility",
         "pressEnter",
         {},
         {},
         axOff,
         {},
         false,
         true,
         false,
         true,
         true},
        {"new line", "insertNewline", {}, {}, Notice{localized("cmdx.newline"), true}, {paste}},
        {"new line in a password field",
         "insertNewline",
         {},
         {},
         Notice{localized("hist.secureSkipped"), false},
         {},
         true,
         false,
         true},
        {"new line without accessibility",
         "insertNewline",
         {},
         {},
         axOff,
         {},
         false,
         false,
         false,
         true,
         true},
        {"polish off",
         "setPolish",
         {{"on", false}},
         {},
         Notice{localized("cmdx.polishOff"), true},
         {}},
        {"unknown",
         "makeCoffee",
         {},
         {},
         Notice{localized("cmd.unknown", "make coffee"), false},
         {}},
        // An incomplete command is an unknown one.
        {"replace without text",
         "replaceLast",
         {},
         {},
         Notice{localized("cmd.unknown", "make coffee"), false},
         {}},
    };
    // One delegate serves the whole table, so whatever a row changes is still there for the next
    // one.
    auto d = make();
    // The table's commands find the switch refused; switching on is tested on its own below.
    accessibility.enables = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every input is set again for each row, also when it has its default value; otherwise an
        // untrusted row would leave the following ones untrusted.
        accessibility.trusted = c.trusted;
        accessibility.focusedRole =
            c.passwordField ? Accessibility::Role::passwordText : Accessibility::Role::other;
        Settings::enterCommandEnabled.set(c.enterOn);
        control.answer = c.controlAnswers;
        // The recorders are emptied because the checks below compare whole lists, and calls of an
        // earlier row would fail them.
        control.calls.clear();
        overlay.calls.clear();
        announcer.posted.clear();
        keys.presses.clear();
        permissions.opened.clear();
        ducker.calls.clear();

        runCommand(*d, GatewayPeer::Script::command(QStringLiteral("make coffee"),
                                                    QString::fromLatin1(c.action), c.fields));
        // Starting a command session asks the control for the last text to put in the start
        // message. That query belongs to the session and not to the command under test.
        control.calls.removeAll(QStringLiteral("lastText"));
        EXPECT_EQ(control.calls, c.controlCalls);
        EXPECT_EQ(keys.presses, c.presses);
        EXPECT_EQ(permissions.opened.contains(SystemPermissions::Pane::accessibility),
                  c.paneOpened);
        if (c.notice) {
            // Comparing the whole list also catches a second notice; the same words must have gone
            // to the announcer.
            EXPECT_EQ(notices(), QStringList{noticeCall(*c.notice)});
            EXPECT_EQ(announcer.posted.last(), c.notice->text);
        } else {
            EXPECT_TRUE(notices().isEmpty());
        }
        // Every command ends its session: microphone off, volume back, the pill dismissed.
        EXPECT_FALSE(capture.running);
        EXPECT_EQ(ducker.calls.last(), "restore");
        EXPECT_EQ(overlay.calls.last(), "finish:dismissed");
        // A command leaves no dictation result behind.
        EXPECT_TRUE(d->flow().lastResult() == std::nullopt);
    }
    // Written by the "polish off" row; the rows after it must not have changed it back.
    EXPECT_FALSE(Settings::polishEnabled.get());
}

// The second value of LastInsert goes from true to false when the new line is pasted, and that is
// what keeps the next dictation from opening with a space. The number 4242 is the same in the
// front application and in the last insertion.
TEST_F(CommandTest, NewLineIsPastedAndStartsTheNextDictationWithoutASpace)
{
    frontApp.front =
        RunningApp{4242, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")};
    auto d = make();
    d->inserter().lastInsert = TextInserter::LastInsert{4242, true};
    runCommand(*d, GatewayPeer::Script::command(QStringLiteral("new line"),
                                                QStringLiteral("insertNewline")));
    // The line break travels through the clipboard, marked secret, and is still there after the
    // session.
    EXPECT_EQ(clipboard.text(), "\n");
    EXPECT_TRUE(clipboard.secret);
    EXPECT_EQ(d->inserter().lastInsert, (TextInserter::LastInsert{4242, false}));

    // In a password field nothing is typed and the memory of the last insertion stays.
    clipboard.setText(QStringLiteral("mine"));
    // The paste above left this false. It is set to true again so that an unwanted change would
    // show.
    d->inserter().lastInsert = TextInserter::LastInsert{4242, true};
    accessibility.focusedRole = Accessibility::Role::passwordText;
    runCommand(*d, GatewayPeer::Script::command(QStringLiteral("new line"),
                                                QStringLiteral("insertNewline")));
    // The marker text put there beforehand is intact, so the refusal came before the clipboard was
    // touched.
    EXPECT_EQ(clipboard.text(), "mine");
    EXPECT_EQ(d->inserter().lastInsert, (TextInserter::LastInsert{4242, true}));
}

// With a control present, revert and undo leave the telling to the history. Without one the
// delegate has to speak up itself, so all three edits must give the same "nothing" notice.
TEST_F(CommandTest, WithoutALastInsertionRevertAndUndoHaveNothingToEdit)
{
    lastInsertion = nullptr;
    auto d = make();
    for (const char* action : {"revertLast", "undoEdit", "deleteLast"}) {
        SCOPED_TRACE(action);
        overlay.calls.clear();
        runCommand(
            *d, GatewayPeer::Script::command(QStringLiteral("undo"), QString::fromLatin1(action)));
        EXPECT_EQ(notices(), QStringList{noticeCall({localized("cmdx.nothing"), false})});
    }
    // Both flags are needed: if switching on could succeed, the notice would be axSwitchedOn. With
    // both off, the missing accessibility is reported ahead of the missing insertion.
    accessibility.trusted = false;
    accessibility.enables = false;
    overlay.calls.clear();
    runCommand(*d,
               GatewayPeer::Script::command(QStringLiteral("undo"), QStringLiteral("undoEdit")));
    EXPECT_EQ(notices(), QStringList{noticeCall({localized("cmd.axOff"), false})});
}

TEST_F(CommandTest, TheFirstCommandWithoutAccessibilitySwitchesItOnAndAsksToSayItAgain)
{
    auto d = make();
    accessibility.trusted = false;
    runCommand(*d, GatewayPeer::Script::command(QStringLiteral("delete it"),
                                                QStringLiteral("deleteLast")));
    // The double grants the request, so trusted turns true within the session, yet the command is
    // still not carried out.
    EXPECT_EQ(accessibility.enableRequests, 1);
    EXPECT_TRUE(accessibility.trusted);
    EXPECT_EQ(notices(), QStringList{noticeCall({localized("cmd.axSwitchedOn"), false})});
    // Nothing was edited: the user says the command again once the application can see.
    EXPECT_TRUE(control.calls.filter(QStringLiteral("deleteLast")).isEmpty());
    EXPECT_FALSE(permissions.opened.contains(SystemPermissions::Pane::accessibility));

    // Switched off again in the same run, a command asks through the settings page instead.
    accessibility.trusted = false;
    overlay.calls.clear();
    runCommand(*d, GatewayPeer::Script::command(QStringLiteral("delete it"),
                                                QStringLiteral("deleteLast")));
    // Still 1: the second command made no new request, although the double would have granted it.
    EXPECT_EQ(accessibility.enableRequests, 1);
    EXPECT_EQ(notices(), QStringList{noticeCall({localized("cmd.axOff"), false})});
    EXPECT_TRUE(permissions.opened.contains(SystemPermissions::Pane::accessibility));
}

TEST_F(CommandTest, ModeCommandsChangeTheSettingsAndNameTheApplicationAndMode)
{
    const RunningApp editor{4100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")};
    // A row gives the auto mode before, the command, and the three settings after it. Each row
    // starts from manual mode dev with no rules, so "daily" showing up anywhere is the command's
    // doing.
    struct Case
    {
        const char* name;
        bool autoBefore;
        const char* action;
        QJsonObject fields;
        QString notice;
        bool autoAfter;
        DictationMode manualAfter;
        // Empty means that no rule for the editor may exist at all.
        std::optional<DictationMode> ruleAfter; // for the editor
    };
    const QString daily = DictationFlow::modeName(DictationMode::daily);
    // The same setMode command lands in different places: with auto mode on it writes a rule for
    // the editor and manual mode stays dev; with auto mode off it changes manual mode to daily and
    // writes no rule.
    const Case cases[] = {
        {"mode for the application",
         true,
         "setMode",
         {{"mode", "daily"}},
         localized("cmd.setModeApp", QStringLiteral("Text"), daily),
         true,
         DictationMode::dev,
         DictationMode::daily},
        {"manual mode",
         false,
         "setMode",
         {{"mode", "daily"}},
         localized("cmd.setMode", daily),
         false,
         DictationMode::daily,
         std::nullopt},
        {"auto mode on",
         false,
         "setAutoMode",
         {{"on", true}},
         localized("cmd.autoOn"),
         true,
         DictationMode::dev,
         std::nullopt},
        // The editor in front keeps the everyday mode it had, and the notice names it.
        {"auto mode off",
         true,
         "setAutoMode",
         {{"on", false}},
         localized("cmd.autoOff", daily),
         false,
         DictationMode::daily,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::setModeSettings(ModeSettings{c.autoBefore, DictationMode::dev, {}});
        frontApp.front = editor;
        overlay.calls.clear();
        // A fresh delegate for each row, made after the settings and the front application are
        // set, so no row sees the state of the one before.
        auto d = make();
        runCommand(*d, GatewayPeer::Script::command(QStringLiteral("switch"),
                                                    QString::fromLatin1(c.action), c.fields));
        EXPECT_EQ(notices(), QStringList{noticeCall({c.notice, true})});
        const ModeSettings after = Settings::modeSettings();
        EXPECT_EQ(after.autoModeEnabled, c.autoAfter);
        EXPECT_EQ(after.manualMode, c.manualAfter);
        // Presence is checked apart from the value, because value() on a missing key returns a
        // default mode and would hide the absence.
        EXPECT_EQ(after.appModeOverrides.contains(editor.bundleID), c.ruleAfter.has_value());
        if (c.ruleAfter) {
            EXPECT_EQ(after.appModeOverrides.value(editor.bundleID), *c.ruleAfter);
        }
        // The Modes pane's model follows at once, open window or not.
        const ModePrefs& modes = d->settingsWindow().modes;
        EXPECT_EQ(modes.autoMode(), c.autoAfter);
        EXPECT_EQ(modes.manualMode(), c.manualAfter);
        // Has to stop the test on a mismatch, since first() below needs a non-empty list.
        ASSERT_EQ(modes.rules().size(), c.ruleAfter ? 1 : 0);
        if (c.ruleAfter) {
            EXPECT_EQ(modes.rules().first().bundleID, editor.bundleID);
            EXPECT_EQ(modes.rules().first().mode, *c.ruleAfter) << "the pane shows the rule set";
        }
    }
}

TEST_F(CommandTest, MenuModeItemsChangeTheModesAsTheSpokenCommandsDo)
{
    Settings::setModeSettings(ModeSettings{true, DictationMode::dev, {}});
    auto d = make();
    // Must come before the signal below, from which the menu learns which application is in front.
    d->statusMenu()->followFrontApplication();
    const RunningApp editor{4100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")};
    Q_EMIT frontApp.applicationActivated(editor);
    // Finds an item by its data and not its label. The menu is rebuilt on each call so that its
    // items match the current settings; look an item up again after a change instead of keeping
    // the pointer.
    const auto item = [&](const QVariant& data) -> QAction* {
        d->statusMenu()->rebuild();
        for (QAction* a : d->statusMenu()->actions())
            if (a->data() == data)
                return a;
        return nullptr;
    };
    ASSERT_TRUE(item(QStringLiteral("dev")));
    // Auto mode is on, so choosing a mode writes a rule for the editor in front, as the spoken
    // setMode does.
    item(QStringLiteral("dev"))->trigger();
    EXPECT_EQ(Settings::appModeOverrides.get().value(editor.bundleID), DictationMode::dev);
    ASSERT_EQ(d->settingsWindow().modes.rules().size(), 1);
    EXPECT_EQ(d->settingsWindow().modes.rules()[0].bundleID, editor.bundleID);
    // The auto-mode item turns it off; the editor keeps the mode it had.
    for (QAction* a : d->statusMenu()->actions())
        if (a->text() == localized("menu.autoMode"))
            a->trigger();
    EXPECT_FALSE(Settings::autoModeEnabled.get());
    EXPECT_EQ(Settings::manualMode.get(), DictationMode::dev);
    // With auto mode now off, the same kind of item changes the manual mode instead.
    item(QStringLiteral("daily"))->trigger();
    EXPECT_EQ(Settings::manualMode.get(), DictationMode::daily);
    // Only spoken commands tell their outcome.
    EXPECT_TRUE(notices().isEmpty());
}

// The peer answers a command session with a dictation's final text. Even with hand-off switched
// on, this must end as an unknown command.
TEST_F(CommandTest, FinalTextInACommandSessionIsAnUnknownCommandNeverPasted)
{
    Settings::handoffEnabled.set(true);
    auto d = make();
    // The text and the raw words differ in capital and full stop, so the notice below shows that
    // the raw words are the ones quoted.
    runCommand(*d, GatewayPeer::Script{{
                       Step::awaitType("stop"),
                       Step::text(R"({"type":"final","text":"Make coffee.","raw":"make coffee"})"),
                       Step::close(1000),
                   }});
    EXPECT_EQ(notices(), QStringList{noticeCall(
                             {localized("cmd.unknown", QStringLiteral("make coffee")), false})});
    // None of a dictation's traces may appear: no key press, no history row, no last result.
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_TRUE(history.rows.isEmpty());
    EXPECT_FALSE(d->flow().lastResult());
}

// The other tests hand the start action to the flow directly; this one goes in through the key
// monitor, so the shortcut itself must be recognised as the command's.
TEST_F(CommandTest, TheCommandShortcutStartsACommandSession)
{
    answer({Step::silence()});
    auto d = make();
    const ModifierKeys chord = commandBinding().shortcut.modifiers;
    // The chord is pressed and never released, so the session is still recording when its start
    // frame is read.
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, chord, 1});
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    ASSERT_TRUE(testenv::waitFor([&] { return !textFrames().isEmpty(); }));
    EXPECT_EQ(textFrames().first().json().value("kind"), "command");
    EXPECT_EQ(overlay.calls.first(), "show:command");
}

} // namespace
