// The text inserter's rules over recording doubles: checks, spacing, memory, restore.
#include "app/dictation/TextInserter.h"

#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "ManualClock.h"
#include "MemoryPasteboard.h"
#include "RecordingKeySender.h"

#include <gtest/gtest.h>

namespace {

using Result = TextInserter::Result;
using Press = RecordingKeySender::Press;
// Runs a text inserter against in-memory boards, a recording key sender and a clock moved by hand,
// so timing is checked to the millisecond without real waiting. An insertion fills a board and
// sends a chord, and the fixture's key handler then plays the focused window and notes what that
// board holds. Calling read() on a board counts as the target taking the text, while text() just
// looks, and the tests of late readers rest on that difference. Moving the clock then brings the
// moment at which the earlier contents come back or, after a foreign copy, stay away.
const Press controlV{TextInserter::keyV, EventFlags::command};
const Press shiftInsert{TextInserter::keyInsert, EventFlags::shift};

// The inserter is built from the doubles above it, so it has to stay declared after them; it is
// then also destroyed before them. The same order holds for front, which refers into frontApp.
struct Inserter : ::testing::Test
{
    MemoryPasteboard clipboard;
    MemoryPasteboard selection;
    RecordingKeySender keys;
    FakeAccessibility a11y;
    FakeFrontAppMonitor frontApp;
    // A shortcut into the monitor double: assigning here changes which application the inserter
    // finds in front.
    std::optional<RunningApp>& front = frontApp.front;
    ManualClock clock;
    TextInserter inserter{clipboard, &selection, keys, a11y, frontApp, &clock};
    QStringList pasted;       // what the focused window received, read at the chord
    bool readsAtChord = true; // false: the window asks for the text later, or never

    void SetUp() override
    {
        // The chord tells which board the target would read: Shift+Insert takes the primary
        // selection, any other press the clipboard. With readsAtChord false the text is still
        // noted, but through text(), so the inserter goes on waiting for a reader.
        keys.onPress = [this](const Press& p) {
            MemoryPasteboard& from = p == shiftInsert ? selection : clipboard;
            pasted.append((readsAtChord ? from.read() : from.text()).value_or("<none>"));
            EXPECT_TRUE(from.secret) << "pasted text must carry the transient marker";
        };
        front = RunningApp{4242, "org.example.Editor", "Editor"};
        // Two formats, so that a restore which brought back plain text alone would show up as a
        // difference.
        clipboard.copyElsewhere({{{"text/plain", "user's text"}, {"image/png", "PNG"}}});
    }
    // Moves the clock on to the restore.
    void settle() { clock.advance(TextInserter::restoreDelayMs / 1000.0); }
};

} // namespace

TEST_F(Inserter, EmptyTextDoesNothingWhateverTheState)
{
    // A password field and missing permission would each give a result of their own, so getting
    // empty shows that the empty text is checked before both. The call count of 0 shows that
    // accessibility is not even asked.
    a11y.focusedRole = Accessibility::Role::passwordText;
    a11y.trusted = false;
    const auto before = clipboard.contents;
    EXPECT_EQ(inserter.insert(""), Result::empty);
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_EQ(clipboard.contents, before);
    EXPECT_EQ(a11y.calls, 0);
}

TEST_F(Inserter, APasswordFieldIsSecureInputAndNothingIsTouched)
{
    a11y.focusedRole = Accessibility::Role::passwordText;
    const auto before = clipboard.contents;
    // Equal contents alone would not reveal a board that was overwritten and put back; the
    // unchanged count rules that out.
    const qint64 count = clipboard.changeCount();
    EXPECT_EQ(inserter.insert("Hello"), Result::secureInput);
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_EQ(clipboard.contents, before);
    EXPECT_EQ(clipboard.changeCount(), count);
    EXPECT_EQ(inserter.lastInsert, std::nullopt);
}

TEST_F(Inserter, WithoutAccessibilityTheBareTextStaysOnTheClipboard)
{
    a11y.trusted = false;
    // Both the caret after a full stop and the remembered sentence end would ask for a leading
    // space. The text must still arrive bare, because it is left for the user to paste by hand at
    // a place of their choosing.
    a11y.caretAfter("end.");
    inserter.lastInsert = TextInserter::LastInsert{4242, true};
    inserter.lastPrefix = " ";
    EXPECT_EQ(inserter.insert("Hello"), Result::noAccessibility);
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_EQ(clipboard.text(), u"Hello");
    // The user is meant to keep this text, so it goes without the transient marker that pasted
    // text carries.
    EXPECT_FALSE(clipboard.secret);
    // Nothing reached the application, so the memory still describes the insertion before this
    // one.
    EXPECT_EQ(inserter.lastInsert, (TextInserter::LastInsert{4242, true}));
    EXPECT_EQ(inserter.lastPrefix, u" ");
    settle();
    EXPECT_EQ(clipboard.text(), u"Hello"); // never restored
    EXPECT_EQ(clipboard.restores, 0);
}

TEST_F(Inserter, SpacingFollowsTheCaretAndTheMemoryOfTheLastInsertion)
{
    struct Case
    {
        const char* name;
        std::optional<QString> before; // text before the caret; none: unreadable
        // The number is compared with that of the front application, 4242 here; the flag says that
        // the last inserted text ended a sentence.
        std::optional<TextInserter::LastInsert> memory;
        bool frontApp;
        const char* text;
        const char* expected;
    };
    // Readable text before the caret outweighs the memory: after "word" there is no space although
    // the memory says a sentence ended. The memory counts when the caret is unreadable and the
    // same application is in front, so LastInsert{7, true} adds nothing for 4242.
    const Case cases[] = {
        {"after a full stop", QString("end."), std::nullopt, true, "Hello", " Hello"},
        {"start of an empty field", QString(""), TextInserter::LastInsert{4242, true}, true,
         "Hello", "Hello"},
        {"after a letter", QString("word"), TextInserter::LastInsert{4242, true}, true, "Hello",
         "Hello"},
        {"punctuation first", QString("end."), std::nullopt, true, ", and", ", and"},
        {"unreadable, same app ended a sentence", std::nullopt,
         TextInserter::LastInsert{4242, true}, true, "Hello", " Hello"},
        {"unreadable, another app", std::nullopt, TextInserter::LastInsert{7, true}, true, "Hello",
         "Hello"},
        {"unreadable, no memory", std::nullopt, std::nullopt, true, "Hello", "Hello"},
        {"unreadable, no front app", std::nullopt, TextInserter::LastInsert{4242, true}, false,
         "Hello", "Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasted.clear();
        // An unreadable caret differs from an empty field: hasText is false for the first, while
        // the second has text of length zero and still settles the spacing.
        a11y.hasText = c.before.has_value();
        a11y.caretAfter(c.before.value_or(""));
        inserter.lastInsert = c.memory;
        front = c.frontApp ? std::optional(RunningApp{4242, "org.example.Editor", "Editor"})
                           : std::nullopt;
        EXPECT_EQ(inserter.insert(c.text), Result::inserted);
        EXPECT_EQ(pasted, QStringList{c.expected});
        // The prefix is what remains of the expected text once the dictated part is cut off its
        // end: " Hello" without the 5 characters of "Hello" leaves one space.
        EXPECT_EQ(inserter.lastPrefix, QString(c.expected).chopped(qstrlen(c.text)));
        // Neither "Hello" nor ", and" ends a sentence, so the new memory holds false even where
        // true was remembered before.
        if (c.frontApp)
            EXPECT_EQ(inserter.lastInsert, (TextInserter::LastInsert{4242, false}));
        else
            EXPECT_EQ(inserter.lastInsert, c.memory); // kept without a front application
    }
}

TEST_F(Inserter, TwoDictationsIntoOneAppContinueTheSentenceSpacing)
{
    // With no focused element the spacing of the second dictation can come from nothing but the
    // memory that "First." left.
    a11y.focused.reset(); // no caret context at all
    EXPECT_EQ(inserter.insert("First."), Result::inserted);
    EXPECT_EQ(inserter.lastInsert, (TextInserter::LastInsert{4242, true}));
    EXPECT_EQ(inserter.insert("Second"), Result::inserted);
    EXPECT_EQ(pasted, (QStringList{"First.", " Second"}));
    // The user's key press in between (reported by the hotkey monitor) forgets the memory.
    inserter.lastInsert.reset();
    EXPECT_EQ(inserter.insert("Third"), Result::inserted);
    EXPECT_EQ(pasted.last(), u"Third");
}

TEST_F(Inserter, TheEarlierClipboardComesBackWithAllItsFormats)
{
    // Taken before the insertion and compared as a whole, so the image has to return along with
    // the text.
    const auto before = clipboard.contents;
    a11y.caretAfter("");
    EXPECT_EQ(inserter.insert("Hello"), Result::inserted);
    EXPECT_EQ(keys.presses, QList<Press>{controlV});
    EXPECT_EQ(clipboard.text(), u"Hello");
    // One millisecond before the restore is due the inserted text must still be there.
    clock.advance(TextInserter::restoreDelayMs / 1000.0 - 0.001); // the paste is still read
    EXPECT_EQ(clipboard.text(), u"Hello");
    settle();
    EXPECT_EQ(clipboard.contents, before);
}

TEST_F(Inserter, ACopyWithinHalfASecondIsKept)
{
    inserter.paste("Hello");
    // Another application takes the clipboard before the restore is due. Putting the old contents
    // back would then destroy what the user has just copied.
    clipboard.copyElsewhere(MemoryPasteboard::plain("copied meanwhile"));
    settle();
    EXPECT_EQ(clipboard.text(), u"copied meanwhile");
    EXPECT_EQ(clipboard.restores, 0);
}

TEST_F(Inserter, AnEmptyEarlierClipboardEndsEmptyAnUnreadableOneIsLeftAlone)
{
    // An empty snapshot is still a valid one: the board is emptied again and this counts as a
    // restore. A failed snapshot below leaves nothing to put back, so the pasted text stays.
    clipboard.copyElsewhere({});
    inserter.paste("Hello");
    settle();
    EXPECT_TRUE(clipboard.contents.formats.isEmpty());

    clipboard.copyElsewhere(MemoryPasteboard::plain("user's text"));
    clipboard.snapshotFails = true; // its owner stopped answering mid-read
    inserter.paste("Again");
    settle();
    EXPECT_EQ(clipboard.text(), u"Again");
    EXPECT_EQ(clipboard.restores, 1); // only the first paste restored
}

TEST_F(Inserter, TwoQuickPastesStillGiveBackTheUsersClipboard)
{
    const auto before = clipboard.contents;
    inserter.paste("First");
    // At this moment the clipboard holds "First", the inserter's own text. The snapshot from the
    // first paste has to be kept, or "First" would be given back as if it were the user's.
    inserter.paste("Second");
    EXPECT_EQ(pasted, (QStringList{"First", "Second"}));
    settle();
    EXPECT_EQ(clipboard.contents, before);
    EXPECT_EQ(clipboard.restores, 1);
}

// On a loaded machine the target asks for the text after the usual restore: the earlier
// clipboard waits for that read, up to a bound.
TEST_F(Inserter, TheRestoreWaitsForATargetThatReadsLate)
{
    const auto before = clipboard.contents;
    // Otherwise the chord itself would count as the read and no case could wait.
    readsAtChord = false;
    const int limit = TextInserter::restoreLimitMs;
    struct Case
    {
        const char* name;
        std::optional<int> readAtMs; // none: never read
        int restoredAtMs;
    };
    const Case cases[] = {
        {"read before the restore", 200, TextInserter::restoreDelayMs},
        {"read late", 750, 800}, // at the next look after the read
        {"never read", std::nullopt, limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.copyElsewhere(before);
        // The counter runs on through the cases, so each one compares with its own starting value.
        const int restores = clipboard.restores;
        const double start = clock.elapsed();
        // Times are absolute from the start of the case, so the steps below do not add up.
        const auto at = [&](int ms) { clock.advanceTo(start + ms / 1000.0); };
        inserter.paste("Hello");
        if (c.readAtMs) {
            at(*c.readAtMs);
            // This read is what ends the wait; the calls of text() further down leave it running.
            EXPECT_EQ(clipboard.read(), u"Hello");
        }
        at(c.restoredAtMs - 10);
        EXPECT_EQ(clipboard.text(), u"Hello");
        at(c.restoredAtMs + 10);
        EXPECT_EQ(clipboard.contents, before);
        // Well past the bound there must still be a single restore, with no late timer firing a
        // second one.
        at(limit + 500);
        EXPECT_EQ(clipboard.restores, restores + 1);
    }
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(Inserter, WhileTheTextWaitsACopyStaysAndASecondPasteKeepsTheSnapshot)
{
    const auto before = clipboard.contents;
    readsAtChord = false;
    inserter.paste("First");
    // A full second without a read: the text is still offered, and the snapshot of the user's
    // clipboard is still held for the next paste.
    clock.advance(1.0);
    EXPECT_EQ(clipboard.text(), u"First");
    readsAtChord = true;
    inserter.paste("Second");
    settle();
    EXPECT_EQ(clipboard.contents, before);
    EXPECT_EQ(clipboard.restores, 1);

    readsAtChord = false;
    inserter.paste("Third");
    clock.advance(1.0);
    clipboard.copyElsewhere(MemoryPasteboard::plain("copied meanwhile"));
    // Even when the whole bound has run out, the copy made during the wait is not replaced.
    clock.advance(TextInserter::restoreLimitMs / 1000.0);
    EXPECT_EQ(clipboard.text(), u"copied meanwhile");
    EXPECT_EQ(clipboard.restores, 1);
}

TEST_F(Inserter, TerminalsGetThePrimarySelectionAndShiftInsert)
{
    selection.copyElsewhere(MemoryPasteboard::plain("user's selection"));
    struct Case
    {
        const char* name;
        Accessibility::Role role;
        const char* identifier;
    };
    // Any one sign is enough: the focused role, a known application identifier or a window class.
    // The first case pairs the terminal role with an ordinary identifier, the other two do the
    // reverse.
    for (const Case& c :
         {Case{"terminal role", Accessibility::Role::terminal, "org.example.Editor"},
          Case{"terminal identifier", Accessibility::Role::other, "org.kde.konsole"},
          Case{"window class", Accessibility::Role::other, "XTerm"}}) {
        SCOPED_TRACE(c.name);
        keys.presses.clear();
        pasted.clear();
        a11y.focusedRole = c.role;
        front = RunningApp{4242, c.identifier, {}};
        EXPECT_EQ(inserter.insert("ls"), Result::inserted);
        EXPECT_EQ(keys.presses, QList<Press>{shiftInsert});
        EXPECT_EQ(pasted, QStringList{"ls"});
        // The clipboard is filled along with the selection, so both boards have to get their
        // earlier contents back. The next case starts from those.
        EXPECT_EQ(clipboard.text(), u"ls");
        settle();
        EXPECT_EQ(selection.text(), u"user's selection");
        EXPECT_EQ(clipboard.text(), u"user's text");
    }
}

// Where only the clipboard can be filled, a terminal gets its own clipboard chord: Control+V
// would reach the shell as a control character.
TEST_F(Inserter, TerminalsWithoutAPrimarySelectionGetControlShiftV)
{
    // A null selection means there is no primary selection to fill. This inserter shares the
    // doubles with the fixture's own, which stays idle here.
    TextInserter clipboardOnly{clipboard, nullptr, keys, a11y, frontApp, &clock};
    a11y.focusedRole = Accessibility::Role::terminal;
    EXPECT_EQ(clipboardOnly.insert("ls"), Result::inserted);
    EXPECT_EQ(keys.presses,
              (QList<Press>{{TextInserter::keyV, EventFlags::command | EventFlags::shift}}));
    EXPECT_EQ(pasted, QStringList{"ls"});
    settle();
    EXPECT_EQ(clipboard.text(), u"user's text");
}

TEST_F(Inserter, SendKeyPostsThroughTheKeySender)
{
    // The fixture's handler expects marked text on the board at a press; plain keys come without a
    // paste, so it has to be off.
    keys.onPress = nullptr;
    inserter.sendKey(36, 0);
    inserter.sendKey(51, 0);
    EXPECT_EQ(keys.presses, (QList<Press>{{36, 0}, {51, 0}}));
}

TEST_F(Inserter, WhatFollowsAPasteWaitsUntilTheTargetReadsOrTheBound)
{
    readsAtChord = false;
    selection.copyElsewhere(MemoryPasteboard::plain("user's selection"));
    const int bound = TextInserter::deliveryWaitMs;
    struct Case
    {
        const char* name;
        Accessibility::Role role;
        MemoryPasteboard* reader; // the board the target reads; null: it never reads
        int readAtMs;
        // The callback must not have run 1 ms before this time and must have run one check
        // interval after it. A read at 3 ms is thus still unnoticed at 2 ms and found by 3 +
        // deliveryCheckMs.
        int doneAtMs;
    };
    const Case cases[] = {
        {"read soon", Accessibility::Role::other, &clipboard, 3, 3},
        {"a terminal reads the selection", Accessibility::Role::terminal, &selection, 3, 3},
        {"never read", Accessibility::Role::other, nullptr, 0, bound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a11y.focusedRole = c.role;
        ASSERT_EQ(inserter.insert("Hello"), Result::inserted);
        bool done = false;
        inserter.afterDelivery([&] { done = true; });
        const double start = clock.elapsed();
        const auto at = [&](int ms) { clock.advanceTo(start + ms / 1000.0); };
        at(c.doneAtMs - 1);
        EXPECT_FALSE(done);
        if (c.reader) {
            at(c.readAtMs);
            EXPECT_TRUE(c.reader->read());
        }
        at(c.doneAtMs + TextInserter::deliveryCheckMs);
        EXPECT_TRUE(done);
        // Lets the restore of this case run out, so the next one begins with no paste waiting.
        clock.advance(TextInserter::restoreLimitMs / 1000.0);
    }

    // A later paste ends the wait for an earlier one: its text is no longer there to read.
    a11y.focusedRole = Accessibility::Role::other;
    inserter.paste("First");
    bool first = false;
    inserter.afterDelivery([&] { first = true; });
    inserter.paste("Second");
    // One check is enough here, far from the bound and without a read of "First".
    clock.advance(TextInserter::deliveryCheckMs / 1000.0);
    EXPECT_TRUE(first);
    clock.advance(TextInserter::restoreLimitMs / 1000.0);
    EXPECT_EQ(clock.pendingCount(), 0);
}
