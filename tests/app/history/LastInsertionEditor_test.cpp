// The last-insertion editor over recording doubles: replacing, deleting, reverting and
// undoing the last insertion in a simulated text field whose text changes as a real one would
// when the editor pastes or presses Delete, and the refusals that leave the field alone.
#include "app/history/LastInsertionEditor.h"

#include "TypingDesk.h"

#include <gtest/gtest.h>

namespace {

// Joins the simulated desk (field, keys, clipboard, clock, notices) to an editor built on its
// services. A test calls make(), places the caret, dictates, and then edits. Presses change the
// field's text, so the results can be read from a11y.contents.
struct Editing : ::testing::Test, TypingDesk
{
    std::unique_ptr<LastInsertionEditor> editor;

    void SetUp() override { reset(); }

    void reset()
    {
        // The editor was built on the desk's services, so it goes before the desk is reset.
        editor.reset();
        resetDesk();
    }

    LastInsertionEditor& make(bool attach = true)
    {
        editor = std::make_unique<LastInsertionEditor>(editorServices());
        if (attach)
            editor->attach(&inserter, &notices);
        return *editor;
    }

    // A dictation typed into the field and recorded, as the application does it.
    void dictate(const QString& text, const QString& raw)
    {
        // A failed ASSERT leaves this helper only, not the calling test; the insertion is then not
        // recorded.
        ASSERT_EQ(inserter.insert(text), TextInserter::Result::inserted);
        // The time passed here starts the 60 seconds in which the insertion may be edited.
        editor->recorded(text, raw, true, clock.now());
    }
};

} // namespace

TEST_F(Editing, ReplaceSelectsPrefixAndBodyBeforeTheCaretAndPastesOverIt)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    ASSERT_EQ(a11y.contents, u"Dear Sir. Hello");

    EXPECT_TRUE(editor->replaceLast("World"));
    // "Dear Sir." has 9 characters, and the blank put before "Hello" belongs to the insertion, so
    // the range starts at 9 and covers 1 + 5 = 6.
    EXPECT_EQ(a11y.selectionRequests.last(), (TextRange{9, 6}));
    EXPECT_EQ(a11y.contents, u"Dear Sir. World");
    EXPECT_EQ(editor->lastText(), u"World");
    EXPECT_TRUE(notices.shown.isEmpty()); // the caller reports it

    // At the very start of a field the range starts at 0.
    a11y.caretAfter("");
    // The inserter forgets the earlier dictation, so "Hi" goes into the emptied field as a first
    // insertion, without a blank before it.
    inserter.lastInsert.reset();
    dictate("Hi", "hi");
    EXPECT_TRUE(editor->replaceLast("Hey"));
    EXPECT_EQ(a11y.selectionRequests.last(), (TextRange{0, 2}));
    EXPECT_EQ(a11y.contents, u"Hey");
}

// Each case spoils one condition after a good dictation, and both edits must then refuse before
// any key is pressed. A key pressed in the wrong place would alter text that is not the insertion.
TEST_F(Editing, AnEditIsRefusedWhenTheFieldNoLongerShowsTheInsertion)
{
    struct Case
    {
        const char* name;
        std::function<void(Editing&)> change;
    };
    const Case cases[] = {
        {"caret moved one character", [](Editing& t) { t.field(t.a11y.contents, 14); }},
        {"a selection",
         [](Editing& t) {
             // The selection ends at 12 + 3 = 15, just where the caret was, so looking at the end
             // position alone would not reveal it.
             t.a11y.selection = TextRange{12, 3};
         }},
        {"text before the caret differs", [](Editing& t) { t.field("Dear Sir. Hellp", 15); }},
        {"another application in front",
         [](Editing& t) {
             t.frontApp.front = RunningApp{777, "org.other", "Other"};
         }},
        {"no application in front", [](Editing& t) { t.frontApp.front.reset(); }},
        {"the focus in another process", [](Editing& t) { t.a11y.pid = 777; }},
        {"no focused element", [](Editing& t) { t.a11y.focused.reset(); }},
        {"accessibility off", [](Editing& t) { t.a11y.trusted = false; }},
        {"selection unreadable", [](Editing& t) { t.a11y.hasText = false; }},
        {"61 seconds later", [](Editing& t) { t.clock.setDate(t.clock.now().addSecs(61)); }},
        {"the clock set back", [](Editing& t) { t.clock.setDate(t.clock.now().addSecs(-1)); }},
        {"the field refuses the selection", [](Editing& t) { t.a11y.takesSelection = false; }},
        {"the field selects something else",
         [](Editing& t) {
             // The field accepts the request but selects 0 to 6 instead of 9 to 15. The length is
             // the same, so the editor has to read the selection back and compare its start too.
             t.a11y.movesSelectionTo = TextRange{0, 6};
         }},
    };
    for (const Case& c : cases) {
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? " (replace)" : " (delete)"));
            // Both the replace and the delete run start from a new desk, since the case has
            // changed the field, the clock or the application in front.
            reset();
            make();
            a11y.caretAfter("Dear Sir.");
            dictate("Hello", "hello");
            // Forgets presses made while dictating, so that those of the edit alone are counted.
            keys.presses.clear();
            c.change(*this);
            // Taken after the change, because one case alters the text itself.
            const QString before = a11y.contents;

            EXPECT_FALSE(replace ? editor->replaceLast("World") : editor->deleteLast());
            EXPECT_TRUE(keys.presses.isEmpty());
            EXPECT_EQ(a11y.contents, before);
            EXPECT_FALSE(editor->undoEdit()); // nothing was changed, so nothing to undo
            EXPECT_EQ(notices.shown.last(), notice("cmdx.undoNothing", false));
        }
    }
}

TEST_F(Editing, DeleteThenUndoWithTheCaretInPlacePutsTheTextBack)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    EXPECT_TRUE(editor->deleteLast());
    EXPECT_EQ(keys.presses.last(), deleteKey);
    // The blank before "Hello" goes with it, since the insertion is removed as a whole.
    EXPECT_EQ(a11y.contents, u"Dear Sir.");
    EXPECT_EQ(editor->lastText(), std::nullopt);

    clock.setDate(clock.now().addSecs(59)); // the window counts from the deletion
    EXPECT_TRUE(editor->undoEdit());
    EXPECT_EQ(a11y.contents, u"Dear Sir. Hello");
    EXPECT_EQ(editor->lastText(), u"Hello");
    EXPECT_EQ(notices.shown, QList<Shown>{notice("cmdx.undone", true)});
    EXPECT_EQ(announcer.posted, QStringList{localized("cmdx.undone")});

    // The restored insertion can be edited again.
    EXPECT_TRUE(editor->replaceLast("Hi"));
    EXPECT_EQ(a11y.contents, u"Dear Sir. Hi");
}

TEST_F(Editing, AnUndoThatCannotBeDoneLeavesTheTextOnTheClipboardOnce)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    ASSERT_TRUE(editor->deleteLast());
    // The text is unchanged but the caret has left position 9, where the deletion put it, so
    // restoring the text would put it in the wrong place.
    field(a11y.contents, 0); // clicked elsewhere in the field

    EXPECT_FALSE(editor->undoEdit());
    EXPECT_EQ(a11y.contents, u"Dear Sir.");
    EXPECT_EQ(clipboard.text(), u"Hello"); // the body, without the prefix
    EXPECT_FALSE(clipboard.secret);
    EXPECT_FALSE(editor->undoEdit()); // a failed undo is not tried again
    const QList<Shown> expected{notice("cmdx.undoCopied", false),
                                notice("cmdx.undoNothing", false)};
    // The first undo uses up the remembered edit even though it fails, so the second finds
    // nothing.
    EXPECT_EQ(notices.shown, expected);
}

TEST_F(Editing, UndoAfterTwoReplacementsGoesBackOneStepOnly)
{
    make();
    dictate("one", "one");
    ASSERT_TRUE(editor->replaceLast("two"));
    ASSERT_TRUE(editor->replaceLast("three"));
    EXPECT_TRUE(editor->undoEdit());
    EXPECT_EQ(a11y.contents, u"two");
    EXPECT_EQ(editor->lastText(), u"two");
    // Only the latest edit is remembered: undoing it brings back "two", and "one" is out of reach.
    EXPECT_FALSE(editor->undoEdit()); // an undo is never undone
    EXPECT_EQ(a11y.contents, u"two");
    const QList<Shown> expected{notice("cmdx.undone", true), notice("cmdx.undoNothing", false)};
    EXPECT_EQ(notices.shown, expected);
}

TEST_F(Editing, ReplacingWithAnEmptyText)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    // The prefix stays: the blank alone is pasted, and the body is now empty.
    EXPECT_TRUE(editor->replaceLast(""));
    EXPECT_EQ(keys.presses.last(), controlV);
    EXPECT_EQ(a11y.contents, u"Dear Sir. ");
    // An empty text is not the same as none: the insertion still exists with the blank as its
    // prefix. After the deletion below, lastText() has no value at all.
    EXPECT_EQ(editor->lastText(), u"");

    // Without a prefix there is nothing to paste: Delete removes the insertion.
    a11y.caretAfter("");
    // As the field is empty and the inserter has no earlier insertion, "Hello" gets no prefix this
    // time.
    inserter.lastInsert.reset();
    dictate("Hello", "hello");
    EXPECT_TRUE(editor->replaceLast(""));
    EXPECT_EQ(keys.presses.last(), deleteKey);
    EXPECT_EQ(a11y.contents, u"");
    EXPECT_EQ(editor->lastText(), std::nullopt);
}

TEST_F(Editing, RevertPutsTheRawTextAfterThePrefix)
{
    make();
    a11y.caretAfter("Notes.");
    dictate("Hello, world.", "hello world");
    EXPECT_TRUE(editor->revertLast());
    EXPECT_EQ(a11y.contents, u"Notes. hello world");
    // Unlike replaceLast(), which leaves the report to its caller, a revert shows and announces
    // its own outcome.
    EXPECT_EQ(notices.shown, QList<Shown>{notice("hist.reverted", true)});
    EXPECT_EQ(announcer.posted, QStringList{localized("hist.reverted")});

    // Undo brings the polished text back.
    EXPECT_TRUE(editor->undoEdit());
    EXPECT_EQ(a11y.contents, u"Notes. Hello, world.");
}

TEST_F(Editing, RevertThatCannotEditLeavesTheRawTextOnTheClipboard)
{
    struct Case
    {
        const char* name;
        FinalResult result;
        bool inserted;
        std::function<void(Editing&)> change;
        Shown shown;
    };
    // The first two cases have nothing to revert, so the clipboard must stay as it was. In the
    // last two a raw text exists but the field can no longer be edited, so the text is offered on
    // the clipboard.
    const Case cases[] = {
        {"nothing typed", result("Hello.", "hello"), false, [](Editing&) {},
         Shown{localized("hist.nothing"), false, 2.0, false}},
        {"already raw", result("hello", "hello"), true, [](Editing&) {},
         Shown{localized("hist.alreadyRaw"), true, 2.0, false}},
        {"61 seconds later", result("Hello.", "hello"), true,
         [](Editing& t) { t.clock.setDate(t.clock.now().addSecs(61)); },
         Shown{localized("hist.revertCopied"), false, 2.0, false}},
        {"caret moved", result("Hello.", "hello"), true,
         [](Editing& t) { t.field(t.a11y.contents, 0); },
         Shown{localized("hist.revertCopied"), false, 2.0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        make();
        // Where nothing was typed, the result is still recorded, with inserted false, and the
        // field is never touched.
        if (c.inserted) {
            ASSERT_EQ(inserter.insert(c.result.text), TextInserter::Result::inserted);
        }
        editor->recorded(c.result.text, c.result.raw, c.inserted, clock.now());
        c.change(*this);
        const QString before = a11y.contents;
        // Dictating may itself have used the clipboard, so its content is noted here, just before
        // the revert.
        const auto board = clipboard.text();
        keys.presses.clear();

        EXPECT_FALSE(editor->revertLast());
        EXPECT_EQ(notices.shown, QList<Shown>{c.shown});
        EXPECT_EQ(a11y.contents, before);
        EXPECT_TRUE(keys.presses.isEmpty());
        // The expected notice decides which clipboard content is right: the raw "hello" or what
        // was there before.
        const bool copied = c.shown.text == localized("hist.revertCopied");
        EXPECT_EQ(clipboard.text(), copied ? std::optional<QString>("hello") : board);
    }
}

TEST_F(Editing, TheLastTextIsOnlyForTheApplicationInFrontWithinTheWindow)
{
    make();
    EXPECT_EQ(editor->lastText(), std::nullopt);
    dictate("Hello.", "hello");
    // The limit is inclusive: at exactly 60 seconds the text is still offered, and one millisecond
    // more, below, ends it.
    clock.setDate(clock.now().addSecs(60));
    EXPECT_EQ(editor->lastText(), u"Hello.");
    frontApp.front = RunningApp{777, "org.other", "Other"};
    EXPECT_EQ(editor->lastText(), std::nullopt);
    // The first application is in front again, so the missing text at the end is due to the time
    // alone.
    frontApp.front = RunningApp{editorPid, "org.example.Editor", "Editor"};
    clock.setDate(clock.now().addMSecs(1));
    EXPECT_EQ(editor->lastText(), std::nullopt);
}
