// The history controller over recording doubles: how it ties the history file, the
// last-insertion editor and the menu together (recording, clearing, keeping on and off, the
// menu's choices acting on the field), and the revert shortcut.
#include "app/history/HistoryController.h"
#include "app/shell/ShortcutCapture.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "FakeKeyMonitor.h"
#include "HistoryRows.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "TypingDesk.h"

#include "app/shell/StringsBundle.h"
#include "platform/KeyCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>

namespace {

using testenv::historyFileOf;
using testenv::historyRow;

using testenv::readFile;
using testenv::writeFile;

// Fixture that joins the recording doubles of TypingDesk to a real controller and a real file in a
// temporary directory. The members used below but not declared here (inserter, keys, a11y, clock,
// notices) come from that base. The controller is declared last, so it is destroyed before the key
// monitor and the capture it was given.
struct History : ::testing::Test, TypingDesk
{
    QTemporaryDir dir;
    // The fixture itself does not create the "support" directory, so the file and its parent are
    // both absent until something writes there.
    QString file = dir.path() + "/support/history.json";
    FakeKeyMonitor keyMonitor;
    ShortcutCapture capture; // the application's one capture
    std::unique_ptr<HistoryController> history;

    // Settings outlive a single test, so both that matter here are put back first. Removing the
    // stored shortcut, instead of setting one, makes the setting read as its default again.
    void SetUp() override
    {
        Settings::keepHistory.set(true);
        DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
        reset();
    }

    // Brings the desk back to its start within a test, for the next case of a loop or to play a
    // restart. The history file and the settings stay as they are. The controller goes first,
    // while the monitor it was using is still intact.
    void reset()
    {
        history.reset();
        keyMonitor.handler = nullptr;
        keyMonitor.starts = 0;
        resetDesk();
    }

    // Builds the controller from the file and settings as they are at this moment, so a test must
    // prepare both before the call. Passing false leaves out the inserter and the notices, the
    // state before launch has finished.
    HistoryController& make(bool attach = true)
    {
        // The new controller is constructed before the assignment destroys an old one. A test that
        // already has one calls reset() first, so that two never share the monitor and the file.
        history = std::make_unique<HistoryController>(
            HistoryController::Services{frontApp, a11y, clipboard, announcer, keyMonitor, clock,
                                        capture},
            file);
        if (attach)
            history->attach(&inserter, &notices);
        return *history;
    }

    // A dictation typed into the field and recorded, as the application does it.
    void dictate(const QString& text, const QString& raw)
    {
        // Typing comes before recording because the record with true describes text that is
        // already in the field. A failed assertion here leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(inserter.insert(text), TextInserter::Result::inserted);
        history->record(result(text, raw), true);
    }

    // The menu has closed and its choice acts.
    void afterTheMenu() { clock.advance(HistoryMenu::actionDelayMs / 1000.0); }
};

} // namespace

TEST_F(History, KeepingOffAtLaunchDeletesTheFileAndTheMenuIsEmpty)
{
    // The row is on disk and keeping is off before the controller exists, so the deletion checked
    // below can only come from its construction.
    writeFile(file, historyFileOf({historyRow(1)}));
    Settings::keepHistory.set(false);
    make();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(history->history().entries().isEmpty());

    QMenu menu;
    history->addMenuItems(&menu);
    const QList<QAction*> items = testenv::historySubmenuItems(menu);
    // An empty history still gives the submenu one item, a disabled placeholder.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), localized("menu.copyEmpty"));
    EXPECT_FALSE(items.first()->isEnabled());

    // A row lives in memory only.
    history->record(result("One.", "one"), false);
    // With keeping off the newest row replaces the one before it: after "One." and "Two." the list
    // holds one entry, not two.
    history->record(result("Two.", "two"), false);
    EXPECT_EQ(history->history().entries().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(History, SwitchingKeepingOffAndOnAgain)
{
    make();
    // Rows "0" to "4" are recorded, and the newest stands first in the list.
    for (int i = 0; i < 5; ++i)
        history->record(result(QString::number(i), QString::number(i)), false);
    // Connected after the five rows, so the count starts with the switch below.
    int changes = 0;
    QObject::connect(history.get(), &HistoryController::historyChanged, [&] { ++changes; });

    // Switching off stores the setting, deletes the file and cuts the five rows in memory down to
    // the newest, "4".
    history->setKeepHistory(false);
    EXPECT_FALSE(Settings::keepHistory.get());
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(history->history().entries().size(), 1);
    EXPECT_EQ(history->history().entries().first().text, u"4");
    // A file that reappears meanwhile goes at the next save.
    writeFile(file, historyFileOf({historyRow(1)}));
    history->record(result("5", "5"), false);
    EXPECT_FALSE(QFileInfo::exists(file));

    history->setKeepHistory(true);
    EXPECT_TRUE(Settings::keepHistory.get());
    // Switching on writes the row held in memory at once, without waiting for the next dictation.
    // The row from the reappeared file is not taken over: only "5" is left on both sides.
    EXPECT_EQ(InsertionHistory::entries(readFile(file)), history->history().entries());
    EXPECT_EQ(history->history().entries().size(), 1);
    // One change each for switching off, recording "5" and switching on again.
    EXPECT_EQ(changes, 3);
}

TEST_F(History, ClearingEmptiesTheFileAndEndsEditing)
{
    make();
    dictate("Hello, world.", "hello world");
    history->clear();
    EXPECT_TRUE(history->history().entries().isEmpty());
    // Clearing leaves a file with an empty JSON array, whereas switching keeping off removes the
    // file.
    EXPECT_EQ(readFile(file), "[]");
    EXPECT_EQ(history->lastText(), std::nullopt);
    // The text is still in the field, but the controller no longer knows it as its insertion, so
    // the revert fails with a notice.
    EXPECT_FALSE(history->revertLast());
    EXPECT_EQ(notices.shown, QList<Shown>{notice("hist.nothing", false)});
}

TEST_F(History, TheRevertItemIsEnabledOnlyForAPolishedTypedText)
{
    struct Case
    {
        const char* name;
        FinalResult result;
        bool inserted;
        bool enabled;
    };
    const Case cases[] = {
        {"polished and typed", result("Hello.", "hello"), true, true},
        {"not polished", result("hello", "hello"), true, false},
        {"kept but not typed", result("Hello.", "hello"), false, false},
    };
    // One controller serves all cases, so rows pile up and each menu must follow the latest
    // record. In the third case the text typed by the second is still in the field, yet the item
    // is disabled.
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a case that counts as typed goes through the inserter, so that the field agrees
        // with the flag given to record().
        if (c.inserted) {
            ASSERT_EQ(inserter.insert(c.result.text), TextInserter::Result::inserted);
        }
        history->record(c.result, c.inserted);
        QMenu menu;
        history->addMenuItems(&menu);
        // The item at 0 holds the history submenu and the one at 1 is the revert item. The menu is
        // built anew for each case because its enabled state is that of the moment it was filled.
        EXPECT_EQ(menu.actions().at(1)->isEnabled(), c.enabled);
    }

    QMenu before;
    history->addMenuItems(&before);
    EXPECT_EQ(before.actions().at(1)->text(),
              localized("hist.revertWithKey", Settings::defaultRevertShortcut().label(true)));
    // Without a shortcut the item stays in the menu under its plain title, with no key named.
    history->setRevertShortcut(std::nullopt);
    QMenu after;
    history->addMenuItems(&after);
    EXPECT_EQ(after.actions().at(1)->text(), localized("hist.revert"));
}

TEST_F(History, ChoosingARowTypesItAgainAfterTheMenuCloses)
{
    make();
    dictate("Hello, world.", "hello world");
    QMenu menu;
    history->addMenuItems(&menu);
    QList<QAction*> items = testenv::historySubmenuItems(menu);
    // One polished row makes four items; the one at 2 types the polished text and the one at 3 the
    // raw transcript.
    ASSERT_EQ(items.size(), 4);

    // Drops the paste of the dictation itself, so that any press seen from here on belongs to a
    // menu choice.
    keys.presses.clear();
    items[2]->trigger();
    EXPECT_TRUE(keys.presses.isEmpty()); // not at once
    afterTheMenu();
    ASSERT_FALSE(keys.presses.isEmpty());
    // The inserter puts a space between the old text and the new: the field ends in "world." and
    // the row follows as " Hello, world.".
    EXPECT_EQ(a11y.contents, u"Hello, world. Hello, world.");
    EXPECT_EQ(history->lastText(), u"Hello, world.");

    items[3]->trigger(); // the raw transcript
    afterTheMenu();
    // One paste for each of the two choices, counted since the presses were cleared.
    ASSERT_EQ(keys.presses.size(), 2);
    EXPECT_EQ(a11y.contents, u"Hello, world. Hello, world. hello world");
    EXPECT_EQ(history->lastText(), u"hello world");
    // Typing a row again adds no row; the raw text of the re-typed row is kept for a revert.
    EXPECT_EQ(history->history().entries().size(), 1);
    // The last insertion is now the raw transcript itself, so there is nothing to change and the
    // revert returns false with its own notice.
    EXPECT_FALSE(history->revertLast()); // already the raw text
    EXPECT_EQ(notices.shown.last(), notice("hist.alreadyRaw", true));
}

TEST_F(History, ChoosingARowWhereNothingCanBeTypedSaysWhy)
{
    make();
    // Recorded as not typed: the row can be chosen from the menu, but there is no last insertion
    // for the final check to find.
    history->record(result("Hello.", "hello"), false);
    QMenu menu;
    history->addMenuItems(&menu);
    QAction* item = testenv::historySubmenuItems(menu).at(2);

    // The same menu item is triggered twice, and the field is examined when the choice acts, not
    // when the menu was built.
    a11y.focusedRole = Accessibility::Role::passwordText;
    item->trigger();
    afterTheMenu();
    ASSERT_FALSE(notices.shown.isEmpty());
    // The password role is taken away before trust is withdrawn, so the second refusal has
    // accessibility as its only cause.
    a11y.focusedRole = Accessibility::Role::other;
    a11y.trusted = false;
    item->trigger();
    afterTheMenu();
    ASSERT_EQ(notices.shown.size(), 2);

    const QList<Shown> expected{{localized("hist.secureSkipped"), false, 0, true},
                                {localized("fail.axOff"), false, 0, true}};
    // The full lists are compared, so each refusal must give one notice and one announcement, in
    // the order of the choices.
    EXPECT_EQ(notices.shown, expected);
    EXPECT_EQ(announcer.posted,
              (QStringList{localized("hist.secureSkipped"), localized("fail.axOff")}));
    EXPECT_EQ(clipboard.text(), u"Hello."); // left there for the user to paste
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_EQ(history->lastText(), std::nullopt);
}

TEST_F(History, TheRevertItemRevertsAfterTheMenuCloses)
{
    make();
    dictate("Hello, world.", "hello world");
    QMenu menu;
    history->addMenuItems(&menu);
    keys.presses.clear();
    // As with a history row, triggering only schedules the work; the paste comes once the clock
    // has passed the menu delay.
    menu.actions().at(1)->trigger();
    EXPECT_TRUE(keys.presses.isEmpty());
    afterTheMenu();
    ASSERT_FALSE(keys.presses.isEmpty());
    EXPECT_EQ(a11y.contents, u"hello world");
}

TEST_F(History, BeforeLaunchHasFinishedNothingIsEdited)
{
    make(false);
    // The caller says the text was typed, but without an inserter the controller cannot edit it,
    // so it keeps the row and nothing to revert.
    history->record(result("Hello.", "hello"), true); // no inserter: no last insertion
    EXPECT_EQ(history->lastText(), std::nullopt);
    EXPECT_FALSE(history->replaceLast("x"));
    EXPECT_FALSE(history->revertLast());
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_TRUE(notices.shown.isEmpty()); // no overlay yet: announced only
    // Both edits above fail, but only the revert speaks: replaceLast() returns false silently, so
    // one announcement is expected.
    EXPECT_EQ(announcer.posted, QStringList{localized("hist.nothing")});
    EXPECT_EQ(history->history().entries().size(), 1);
}

TEST_F(History, TheRevertShortcutRevertsOnceWhicheverSideIsHeld)
{
    make();
    ASSERT_TRUE(keyMonitor.isRunning());
    using Kind = KeyMonitor::Event::Kind;
    // Builds a key-down of Z, key code 6, with the given modifiers, as the monitor would report
    // it.
    const auto z = [](ModifierKeys mods, bool repeat = false) {
        KeyMonitor::Event e;
        e.kind = Kind::keyDown;
        e.keyCode = 6;
        e.isRepeat = repeat;
        e.modifiers = mods;
        return e;
    };
    const ModifierKeys ctrlOptCmd{ModifierKeys::leftControl, ModifierKeys::leftOption,
                                  ModifierKeys::leftCommand};
    const ModifierKeys withRightCmd{ModifierKeys::leftControl, ModifierKeys::leftOption,
                                    ModifierKeys::rightCommand};

    dictate("Hello, world.", "hello world");
    // A match needs exactly the shortcut's modifiers: here Shift is one too many, and the next
    // event lacks Option.
    keyMonitor.feed(z(ctrlOptCmd | ModifierKeys::leftShift)); // an extra modifier
    keyMonitor.feed(z(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand}));
    // Keys are handled through the event loop, so a check that nothing happened means something
    // only after the loop has run.
    testenv::pumpFor(50);
    EXPECT_EQ(keys.presses.size(), 1); // only the dictation's own paste

    // The right Command key matches a shortcut that the left one matches too, since sides are
    // ignored in the comparison.
    keyMonitor.feed(z(withRightCmd));
    keyMonitor.feed(z(withRightCmd, true)); // held down: once
    // The dictation's paste plus the revert's make two.
    ASSERT_TRUE(testenv::waitFor([&] { return keys.presses.size() == 2; }, 1000));
    EXPECT_EQ(a11y.contents, u"hello world");
    // Gives a second revert, had the repeat caused one, time to show up before the notices are
    // compared as a whole list.
    testenv::pumpFor(50);
    EXPECT_EQ(notices.shown, QList<Shown>{notice("hist.reverted", true)});

    // No shortcut: nothing matches.
    history->setRevertShortcut(std::nullopt);
    keyMonitor.feed(z(ctrlOptCmd));
    testenv::pumpFor(50);
    EXPECT_EQ(notices.shown.size(), 1);
}

// Presses in the application's own windows do nothing, and while any shortcut is being
// captured (the Shortcuts pane's too) the revert shortcut rests.
TEST_F(History, TheRevertShortcutRestsInOurOwnWindowsAndDuringAnyCapture)
{
    make();
    ASSERT_TRUE(keyMonitor.isRunning());
    KeyMonitor::Event z;
    z.kind = KeyMonitor::Event::Kind::keyDown;
    z.keyCode = 6;
    z.modifiers = {ModifierKeys::leftControl, ModifierKeys::leftOption, ModifierKeys::leftCommand};
    dictate("Hello, world.", "hello world");
    const std::optional<QString> clipboardBefore = clipboard.text();

    {
        // The window lives in its own scope, so leaving the block destroys it and gives up the
        // focus.
        QWidget settingsWindow;
        settingsWindow.show();
        settingsWindow.activateWindow();
        // The shortcut rests because of the focused window, so the key must not be fed until the
        // focus has really arrived.
        ASSERT_TRUE(testenv::waitFor([] { return QGuiApplication::focusWindow() != nullptr; }));
        keyMonitor.feed(z);
        testenv::pumpFor(50);
        EXPECT_EQ(keys.presses.size(), 1); // only the dictation's own paste
        EXPECT_EQ(clipboard.text(), clipboardBefore);
    }
    // Losing the focus also takes a moment; without this wait the window could still be what holds
    // the shortcut back in the next step.
    ASSERT_TRUE(testenv::waitFor([] { return QGuiApplication::focusWindow() == nullptr; }));

    int other = 0; // the Shortcuts pane's capture
    // A capture belongs to whoever's address is passed, so the address of any local will do, and
    // end() must get the same one.
    ASSERT_TRUE(capture.begin(&other, {}));
    keyMonitor.feed(z);
    testenv::pumpFor(50);
    EXPECT_EQ(keys.presses.size(), 1);
    capture.end(&other);

    // With another application in front and no capture, it reverts.
    keyMonitor.feed(z);
    // This is the control for the two silent presses: the very same event now reverts.
    ASSERT_TRUE(testenv::waitFor([&] { return keys.presses.size() == 2; }, 1000));
    EXPECT_EQ(a11y.contents, u"hello world");
}

// A monitor that can only ask the desktop for shortcuts is told the revert shortcut, the new
// one after a change, and none while a capture runs.
TEST_F(History, TheRevertShortcutIsDeclaredExceptDuringACapture)
{
    make();
    // Asks the monitor afresh on each call for what this controller has declared, so every
    // expectation sees the present state.
    const auto wanted = [&] { return keyMonitor.wantsOf(history.get()).shortcuts; };
    const Shortcut defaultRevert = *Settings::revertShortcut.get();
    EXPECT_EQ(wanted(), QList<Shortcut>{defaultRevert});

    int other = 0;
    ASSERT_TRUE(capture.begin(&other, {}));
    // A capture begun by another owner withdraws the declaration as well, and its end restores it
    // without a call to the controller.
    EXPECT_EQ(wanted(), QList<Shortcut>{});
    capture.end(&other);
    EXPECT_EQ(wanted(), QList<Shortcut>{defaultRevert});

    const Shortcut moved(7, {ModifierKeys::leftControl, ModifierKeys::leftOption});
    history->setRevertShortcut(moved);
    EXPECT_EQ(wanted(), QList<Shortcut>{moved});
    history->setRevertShortcut(std::nullopt);
    // Having no shortcut is declared as an empty list, just as during a capture.
    EXPECT_EQ(wanted(), QList<Shortcut>{});
}

TEST_F(History, TheRevertShortcutWaitsForAccessibility)
{
    a11y.trusted = false;
    make();
    EXPECT_FALSE(keyMonitor.isRunning());
    a11y.trusted = true;
    // Nothing tells the controller that trust was granted; it finds out at its next retry. The
    // limit is one retry interval plus 1500 ms of slack.
    EXPECT_TRUE(testenv::waitFor([&] { return keyMonitor.isRunning(); },
                                 HistoryController::monitorRetryMs + 1500));
    // The monitor is started once in all, counting the attempt at construction and the retries.
    EXPECT_EQ(keyMonitor.starts, 1);
}

TEST_F(History, AKeyAfterTheControllerWentReachesNothing)
{
    make();
    ASSERT_TRUE(keyMonitor.isRunning());
    dictate("Hello, world.", "hello world");
    KeyMonitor::Event e;
    e.kind = KeyMonitor::Event::Kind::keyDown;
    e.keyCode = 6;
    e.modifiers = {ModifierKeys::leftControl, ModifierKeys::leftOption, ModifierKeys::leftCommand};
    // This covers a key already on its way when the controller is destroyed; the second feed below
    // covers one that comes afterwards.
    keyMonitor.feed(e); // posted, not yet delivered
    history.reset();    // its handler goes with it
    keyMonitor.feed(e);
    testenv::pumpFor(50);
    EXPECT_EQ(keys.presses.size(), 1); // only the dictation's own paste
    EXPECT_TRUE(notices.shown.isEmpty());
}

namespace {

// A key pressed in one of the application's windows, as the X server delivers it.
void pressInWindow(QWindow& window, quint16 macKey, Qt::KeyboardModifiers modifiers,
                   bool repeat = false)
{
    // Tests name keys by their Mac codes, while a window event carries the X key code, so the code
    // is translated first.
    const auto xKey = KeyCodes::xFromMac(macKey);
    ASSERT_TRUE(xKey);
    // The Qt key is left unknown on purpose of the check: only the native scan code identifies the
    // key, so the capture has to read that.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, *xKey, 0, 0, QString(), repeat);
    // sendEvent() delivers before it returns, so the event may live on the stack and callers can
    // check the result at once.
    QCoreApplication::sendEvent(&window, &press);
}

// Works for the letters a to z only: the Qt key is counted from A, so 'b' gives Qt::Key_A + 1,
// which is Key_B.
void typeInto(QWidget& widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - u'a'), Qt::NoModifier, c);
        QCoreApplication::sendEvent(&widget, &press);
    }
}

// Mac key codes, as the shortcuts store them.
constexpr quint16 keyZ = 6, keyX = 7, keyEscape = 53;

} // namespace

TEST_F(History, CapturingARevertShortcutStoresOrRefusesIt)
{
    // A dictation binding stored with its right-side bit: right Super + X.
    Settings::shortcutBindings.set(
        {*ShortcutBinding::fromJson(QJsonDocument::fromJson(
                                        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                            "shortcut":{"keyCode":7,"modifiers":128},
                                            "mode":"toggle"})")
                                        .object())});
    // No command shortcut is set, so the dictation binding is the only one of these two that a
    // captured key can collide with.
    Settings::commandShortcut.set(std::nullopt);
    const Shortcut original = Settings::defaultRevertShortcut();
    const Shortcut controlEscape(keyEscape, ModifierKeys{ModifierKeys::leftControl});
    // One key pressed during a capture and what it must leave behind. A case marked as announced
    // needs a message, because the check reads it.
    struct Case
    {
        const char* what;
        quint16 key;
        Qt::KeyboardModifiers mods;
        std::optional<Shortcut> stored; // what the setting holds after the key
        std::optional<QString> message;
        bool announced;
    } cases[] = {
        {"a key alone", keyZ, Qt::NoModifier, original, localized("hist.needsModifier"), false},
        {"Escape alone cancels", keyEscape, Qt::NoModifier, original, std::nullopt, false},
        {"left Super + X is right Super + X to the monitor", keyX, Qt::MetaModifier, original,
         localized("settings.duplicate",
                   Shortcut(keyX, ModifierKeys{ModifierKeys::leftCommand}).label(true)),
         true},
        {"Control + Escape", keyEscape, Qt::ControlModifier, controlEscape, std::nullopt, false},
    };
    // Never shown: the presses are sent to it directly, so it needs no focus.
    QWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the default shortcut, whatever a case before it has stored.
        DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
        reset();
        HistoryController& h = make();
        QList<bool> suspended;
        // Set before the capture starts, so that its beginning is seen as well as its end.
        h.onRecordingChange = [&](bool on) { suspended << on; };
        h.startRecordingShortcut();
        h.startRecordingShortcut(); // a second start changes nothing
        EXPECT_TRUE(h.recordingShortcut());
        // Control + Z would be an acceptable shortcut, so if repeats counted, this press would end
        // the capture and be stored.
        pressInWindow(window, keyZ, Qt::ControlModifier, true); // a repeat goes on capturing
        EXPECT_TRUE(h.recordingShortcut());
        pressInWindow(window, c.key, c.mods);
        EXPECT_FALSE(h.recordingShortcut());
        // Exactly one start and one end, even though the capture was started twice.
        EXPECT_EQ(suspended, (QList<bool>{true, false}));
        EXPECT_EQ(Settings::revertShortcut.get(), c.stored);
        // The controller must report the same shortcut as the setting, also after a refusal.
        EXPECT_EQ(h.revertShortcut(), c.stored);
        EXPECT_EQ(h.shortcutMessage(), c.message);
        EXPECT_EQ(announcer.posted, c.announced ? QStringList{*c.message} : QStringList{});
    }
}

TEST_F(History, ACaptureSwallowsTheKeysOfTheWindowsUntilItEnds)
{
    HistoryController& h = make();
    QLineEdit field;
    field.show();
    // The field has no part in the capture, yet its keys are held back too: both letters must
    // vanish, not just the first.
    h.startRecordingShortcut();
    typeInto(field, QStringLiteral("ab"));
    EXPECT_TRUE(field.text().isEmpty());
    h.stopRecordingShortcut();
    h.stopRecordingShortcut(); // ending twice is harmless
    typeInto(field, QStringLiteral("ab"));
    // The same events arrive once the capture has ended, which shows that the field does accept
    // them.
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    // Nothing captured meanwhile.
    EXPECT_EQ(Settings::revertShortcut.get(), Settings::defaultRevertShortcut());
}

TEST_F(History, ADictationIntoAPasswordFieldIsKeptForThisRunOnly)
{
    make();
    dictate("Hello.", "hello");
    history->recordSecret(result("hunter2", "hunter 2"));
    history->record(result("After.", "after"), false);

    // In the menu like any row, never in the file, also after later rows were saved.
    const QList<HistoryEntry>& rows = history->history().entries();
    ASSERT_EQ(rows.size(), 3);
    // The newest row comes first: "After." at 0, the secret at 1, "Hello." at 2.
    EXPECT_EQ(rows[1].text, u"hunter2");
    QMenu menu;
    history->addMenuItems(&menu);
    QStringList titles;
    for (const QAction* item : testenv::historySubmenuItems(menu))
        titles << item->text();
    // Only the polished title matches, since the raw text is "hunter 2" with a space; a count of
    // one therefore means one row.
    EXPECT_EQ(titles.filter(QStringLiteral("hunter2")).size(), 1)
        << titles.join(u'|').toStdString();
    const QByteArray onDisk = readFile(file);
    // The shorter word covers the polished and the raw text alike.
    EXPECT_FALSE(onDisk.contains("hunter")) << onDisk.toStdString();
    const QList<HistoryEntry> stored = InsertionHistory::entries(onDisk);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].text, u"After.");
    EXPECT_EQ(stored[1].text, u"Hello.");

    // It counts toward the limit: the oldest rows make room for it, in memory and on disk.
    for (int i = 0; i < InsertionHistory::limit - 3; ++i)
        history->record(result(QString::number(i), QString::number(i)), false);
    // The three rows so far and limit - 3 more fill the list exactly.
    ASSERT_EQ(history->history().entries().size(), InsertionHistory::limit);
    // Only "Hello." is older than the secret, so the secret is last but one.
    EXPECT_EQ(history->history().entries().at(InsertionHistory::limit - 2).text, u"hunter2");
    // The secret takes one of the places, which leaves limit - 1 rows for the file.
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), InsertionHistory::limit - 1);

    // Gone after a restart; the file's rows come back.
    reset();
    // reset() leaves the file alone, so the new controller has only the saved rows to start from.
    make();
    EXPECT_EQ(history->history().entries().size(), InsertionHistory::limit - 1);
    for (const HistoryEntry& row : history->history().entries())
        EXPECT_NE(row.text, u"hunter2");
}
