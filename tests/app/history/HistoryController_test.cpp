// The history controller over recording doubles: the history file and its bad forms, the
// menu items, re-insertion, and the edits of the last insertion in a simulated text field
// whose text changes as a real one would when the controller pastes or presses Delete.
#include "app/dictation/TextInserter.h"
#include "app/history/HistoryController.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "FakeAccessibility.h"
#include "FakeFrontAppMonitor.h"
#include "FakeKeyMonitor.h"
#include "MemoryPasteboard.h"
#include "RecordingAnnouncer.h"
#include "RecordingKeySender.h"
#include "RecordingNotices.h"
#include "TestEnv.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Press = RecordingKeySender::Press;
using Shown = RecordingNotices::Shown;
const Press controlV{TextInserter::keyV, EventFlags::command};
const Press deleteKey{HistoryController::keyDelete, 0};
constexpr qint32 editorPid = 4242;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

HistoryEntry row(int n, QDateTime date = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC))
{
    return HistoryEntry{QUuid::createUuid(),
                        QStringLiteral("text %1").arg(n),
                        QStringLiteral("raw %1").arg(n),
                        true,
                        date.addSecs(-n),
                        true};
}

QByteArray fileOf(const QList<HistoryEntry>& rows)
{
    return *InsertionHistory(true, rows).fileData();
}

FinalResult result(const QString& text, const QString& raw)
{
    FinalResult r;
    r.text = text;
    r.raw = raw;
    r.polished = text != raw;
    return r;
}

// Waits out a delay of the controller without sleeping blind.
void pass(int ms)
{
    QElapsedTimer t;
    t.start();
    testenv::waitFor([&] { return t.elapsed() > ms; }, ms + 2000);
}

struct History : ::testing::Test
{
    QTemporaryDir dir;
    QString file = dir.path() + "/support/history.json";
    MemoryPasteboard clipboard;
    RecordingKeySender keys;
    FakeAccessibility a11y; // the focused field of the editor in front
    FakeFrontAppMonitor frontApp;
    RecordingAnnouncer announcer;
    FakeKeyMonitor keyMonitor;
    RecordingNotices notices;
    TextInserter inserter{clipboard, nullptr, keys, a11y, frontApp};
    QDateTime clock = QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC);
    std::unique_ptr<HistoryController> history;

    void SetUp() override
    {
        Settings::keepHistory.set(true);
        DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
        reset();
    }

    // Every double as a fresh test finds it: an editor in front whose empty field has the
    // focus. The field takes a paste over its selection, and Delete removes the selection.
    void reset()
    {
        history.reset();
        a11y = FakeAccessibility{};
        a11y.pid = editorPid;
        a11y.caretAfter("");
        frontApp.front = RunningApp{editorPid, "org.example.Editor", "Editor"};
        clipboard = MemoryPasteboard{};
        notices.shown.clear();
        announcer.posted.clear();
        keyMonitor.handler = nullptr;
        keyMonitor.starts = 0;
        inserter.lastInsert.reset();
        keys.presses.clear();
        keys.onPress = [this](const Press& p) {
            const TextRange sel = a11y.selection.value_or(TextRange{a11y.contents.size(), 0});
            if (p == controlV) {
                const QString t = clipboard.text().value_or(QString());
                a11y.contents.replace(sel.location, sel.length, t);
                a11y.selection = TextRange{sel.location + t.size(), 0};
            } else if (p == deleteKey && sel.length > 0) {
                a11y.contents.remove(sel.location, sel.length);
                a11y.selection = TextRange{sel.location, 0};
            }
        };
    }

    HistoryController& make(bool attach = true)
    {
        history = std::make_unique<HistoryController>(
            HistoryController::Services{frontApp, a11y, clipboard, announcer, keyMonitor}, file);
        history->now = [this] { return clock; };
        if (attach)
            history->attach(&inserter, &notices);
        return *history;
    }

    // A dictation typed into the field and recorded, as the application does it.
    void dictate(const QString& text, const QString& raw)
    {
        ASSERT_EQ(inserter.insert(text), TextInserter::Result::inserted);
        history->record(result(text, raw), true);
    }

    Shown notice(const char* key, bool ok) const
    {
        return Shown{localized(key), ok, HistoryController::noticeSeconds, false};
    }

    // The field's text with the caret where the user left it.
    void field(const QString& text, qsizetype caret)
    {
        a11y.contents = text;
        a11y.selection = TextRange{caret, 0};
    }

    QList<QAction*> submenuItems(QMenu& menu)
    {
        const QList<QAction*> items = menu.actions();
        if (items.isEmpty() || !items.first()->menu())
            return {};
        return items.first()->menu()->actions();
    }
};

} // namespace

// ---- the history file

TEST_F(History, ARecordedRowIsWrittenPrivatelyInTheFileForm)
{
    ::umask(022);
    make();
    clock = QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27, 640), Qt::UTC);
    dictate("Hello, world.", "hello world");

    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(file).path()), mode_t(0700));
    EXPECT_EQ(folderEntries(QFileInfo(file).path()), QStringList{"history.json"});
    const QByteArray bytes = readFile(file);
    EXPECT_FALSE(bytes.contains("\": ") || bytes.contains('\n')); // compact
    const QJsonArray rows = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject o = rows.first().toObject();
    EXPECT_EQ(o.keys(), (QStringList{"date", "id", "inserted", "polished", "raw", "text"}));
    EXPECT_EQ(o.value("text").toString(), u"Hello, world.");
    EXPECT_EQ(o.value("raw").toString(), u"hello world");
    EXPECT_EQ(o.value("polished"), QJsonValue(true));
    EXPECT_EQ(o.value("inserted"), QJsonValue(true));
    EXPECT_EQ(o.value("date").toString(), u"2025-03-04T09:15:27Z");
    EXPECT_EQ(o.value("id").toString(),
              history->history().entries().first().id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(History, AFileOfTwentyFiveRowsLoadsItsFirstTwenty)
{
    QList<HistoryEntry> rows;
    for (int i = 0; i < 25; ++i)
        rows.append(row(i));
    writeFile(file, fileOf(rows));
    make();
    EXPECT_EQ(history->history().entries(), rows.mid(0, 20));
    EXPECT_TRUE(history->history().keeps());
}

TEST_F(History, AnUnusableFileStartsEmptyIsKeptAsideAndNothingIsWrittenThroughIt)
{
    const QString victim = dir.path() + "/elsewhere.json";
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool regular; // what is moved aside is a file of its own (not a link or folder)
    };
    const QByteArray good = fileOf({row(1), row(2)});
    QByteArray huge = "[";
    while (huge.size() <= HistoryController::maxFileBytes)
        huge += QByteArray(1 << 16, ' ');
    huge += "]";
    const Case cases[] = {
        {"not JSON", [&] { writeFile(file, "{not json"); }, true},
        {"truncated", [&] { writeFile(file, good.left(good.size() / 2)); }, true},
        {"empty", [&] { writeFile(file, ""); }, true},
        {"a member of the wrong type",
         [&] {
             QByteArray b = good;
             writeFile(file, b.replace("\"polished\":true", "\"polished\":\"yes\""));
         },
         true},
        {"an object, not an array", [&] { writeFile(file, "{}"); }, true},
        {"huge", [&] { writeFile(file, huge); }, true},
        {"a link to elsewhere",
         [&] {
             writeFile(victim, good);
             QDir().mkpath(QFileInfo(file).path());
             ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                                 QFile::encodeName(file).constData()),
                       0);
         },
         false},
        {"a folder", [&] { QDir().mkpath(file + "/inside"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(file).path()).removeRecursively();
        QFile::remove(victim);
        c.make();
        const QByteArray before = c.regular ? readFile(file) : QByteArray();

        make();
        EXPECT_TRUE(history->history().entries().isEmpty());
        QStringList names = folderEntries(QFileInfo(file).path());
        ASSERT_EQ(names.size(), 1) << names.join(' ').toStdString();
        const QString aside = QFileInfo(file).path() + "/" + names.first();
        EXPECT_TRUE(names.first().startsWith("history.json.corrupt-"));
        if (c.regular) {
            EXPECT_EQ(readFile(aside), before);
            EXPECT_EQ(modeOf(aside), mode_t(0600));
        }

        dictate("Hello.", "hello");
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(InsertionHistory::entries(readFile(file)), history->history().entries());
        if (c.regular)
            EXPECT_EQ(readFile(aside), before);
        if (QFileInfo::exists(victim))
            EXPECT_EQ(readFile(victim), good);
        reset();
    }
}

TEST_F(History, AFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    writeFile(file, "{damaged");
    {
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EACCES;
            return -1;
        };
        AtomicFile::ScopedSyscalls scoped(calls);
        make();
        dictate("Hello.", "hello");
        EXPECT_EQ(readFile(file), "{damaged");
        EXPECT_EQ(history->history().entries().size(), 1); // kept in memory
    }
    // Once the file can be moved aside, the next save does it before writing.
    history->record(result("Again.", "again"), false);
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), 2);
    EXPECT_EQ(folderEntries(QFileInfo(file).path()).size(), 2);
}

TEST_F(History, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    // The child is forked from this state, so it writes to this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QList<HistoryEntry> old{row(1), row(2)};
    writeFile(file, fileOf(old));
    EXPECT_EXIT(
        {
            make();
            AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
            calls.rename = [](const char*, const char*) -> int { ::_exit(3); };
            AtomicFile::ScopedSyscalls scoped(calls);
            history->record(result("Lost.", "lost"), true);
        },
        ::testing::ExitedWithCode(3), "");
    // The new rows reached the temporary file only.
    EXPECT_EQ(readFile(file), fileOf(old));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(file).path() + "/.history.json.tmp"));

    make();
    EXPECT_EQ(history->history().entries(), old);
    dictate("Next.", "next");
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), 3);
    EXPECT_EQ(folderEntries(QFileInfo(file).path()), QStringList{"history.json"});
}

TEST_F(History, AFailedSaveKeepsTheRowsAndTheNextSaveWritesThemAll)
{
    make();
    dictate("One.", "one");
    {
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        AtomicFile::ScopedSyscalls scoped(calls);
        history->record(result("Two.", "two"), false);
    }
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), 1);
    EXPECT_EQ(history->history().entries().size(), 2);
    history->record(result("Three.", "three"), false);
    EXPECT_EQ(InsertionHistory::entries(readFile(file)), history->history().entries());
    EXPECT_EQ(history->history().entries().size(), 3);
}

TEST_F(History, KeepingOffAtLaunchDeletesTheFileAndTheMenuIsEmpty)
{
    writeFile(file, fileOf({row(1)}));
    Settings::keepHistory.set(false);
    make();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(history->history().entries().isEmpty());

    QMenu menu;
    history->addMenuItems(&menu);
    const QList<QAction*> items = submenuItems(menu);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), localized("menu.copyEmpty"));
    EXPECT_FALSE(items.first()->isEnabled());

    // A row lives in memory only.
    history->record(result("One.", "one"), false);
    history->record(result("Two.", "two"), false);
    EXPECT_EQ(history->history().entries().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(History, SwitchingKeepingOffAndOnAgain)
{
    make();
    for (int i = 0; i < 5; ++i)
        history->record(result(QString::number(i), QString::number(i)), false);
    int changes = 0;
    QObject::connect(history.get(), &HistoryController::historyChanged, [&] { ++changes; });

    history->setKeepHistory(false);
    EXPECT_FALSE(Settings::keepHistory.get());
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(history->history().entries().size(), 1);
    EXPECT_EQ(history->history().entries().first().text, u"4");
    // A file that reappears meanwhile goes at the next save.
    writeFile(file, fileOf({row(1)}));
    history->record(result("5", "5"), false);
    EXPECT_FALSE(QFileInfo::exists(file));

    history->setKeepHistory(true);
    EXPECT_TRUE(Settings::keepHistory.get());
    EXPECT_EQ(InsertionHistory::entries(readFile(file)), history->history().entries());
    EXPECT_EQ(history->history().entries().size(), 1);
    EXPECT_EQ(changes, 3);
}

TEST_F(History, ClearingEmptiesTheFileAndEndsEditing)
{
    make();
    dictate("Hello, world.", "hello world");
    history->clear();
    EXPECT_TRUE(history->history().entries().isEmpty());
    EXPECT_EQ(readFile(file), "[]");
    EXPECT_EQ(history->lastText(), std::nullopt);
    EXPECT_FALSE(history->revertLast());
    EXPECT_EQ(notices.shown, QList<Shown>{notice("hist.nothing", false)});
}

// ---- the menu

TEST_F(History, TheMenuListsRowsNewestFirstWithTheirRawTexts)
{
    make();
    const QString long41 = QString(41, u'x');
    history->record(result("first line\n\nthird & last", "first line third and last"), true);
    history->record(result(long41, long41), false);
    history->record(result("Polished.", "polished"), true);

    QMenu menu;
    history->addMenuItems(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), localized("hist.menu"));
    const QList<QAction*> items = submenuItems(menu);

    struct Item
    {
        QString text;
        QString toolTip;
        bool enabled;
    };
    const QString cut = QString(39, u'x') + QChar(0x2026);
    const QList<Item> expected{
        {localized("hist.menuHint"), "", false},
        {"", "", true}, // separator
        {"Polished.", "Polished.", true},
        {localized("hist.rawItem", "polished"), "polished", true},
        {localized("hist.notInserted", cut), long41, true}, // its raw equals its text
        {"first line third && last", "first line\n\nthird & last", true},
        {localized("hist.rawItem", "first line third and last"), "first line third and last", true},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->isSeparator(), i == 1);
        if (i == 1)
            continue;
        EXPECT_EQ(items[i]->text(), expected[i].text);
        EXPECT_EQ(items[i]->toolTip(),
                  expected[i].toolTip.isEmpty() ? items[i]->text() : expected[i].toolTip);
        EXPECT_EQ(items[i]->isEnabled(), expected[i].enabled);
    }

    // Rebuilding the tray menu clears it; the submenu goes with its item.
    QPointer<QMenu> submenu = menu.actions().first()->menu();
    menu.clear();
    testenv::waitFor([&] { return submenu.isNull(); }, 1000);
    EXPECT_TRUE(submenu.isNull());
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
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inserted)
            ASSERT_EQ(inserter.insert(c.result.text), TextInserter::Result::inserted);
        history->record(c.result, c.inserted);
        QMenu menu;
        history->addMenuItems(&menu);
        EXPECT_EQ(menu.actions().at(1)->isEnabled(), c.enabled);
    }

    QMenu before;
    history->addMenuItems(&before);
    EXPECT_EQ(before.actions().at(1)->text(),
              localized("hist.revertWithKey", Settings::defaultRevertShortcut().label(true)));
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
    QList<QAction*> items = submenuItems(menu);
    ASSERT_EQ(items.size(), 4);

    keys.presses.clear();
    items[2]->trigger();
    EXPECT_TRUE(keys.presses.isEmpty()); // not at once
    ASSERT_TRUE(testenv::waitFor([&] { return !keys.presses.isEmpty(); }, 2000));
    EXPECT_EQ(a11y.contents, u"Hello, world. Hello, world.");
    EXPECT_EQ(history->lastText(), u"Hello, world.");

    items[3]->trigger(); // the raw transcript
    ASSERT_TRUE(testenv::waitFor([&] { return keys.presses.size() == 2; }, 2000));
    EXPECT_EQ(a11y.contents, u"Hello, world. Hello, world. hello world");
    EXPECT_EQ(history->lastText(), u"hello world");
    // Typing a row again adds no row; the raw text of the re-typed row is kept for a revert.
    EXPECT_EQ(history->history().entries().size(), 1);
    EXPECT_FALSE(history->revertLast()); // already the raw text
    EXPECT_EQ(notices.shown.last(), notice("hist.alreadyRaw", true));
}

TEST_F(History, ChoosingARowWhereNothingCanBeTypedSaysWhy)
{
    make();
    history->record(result("Hello.", "hello"), false);
    QMenu menu;
    history->addMenuItems(&menu);
    QAction* item = submenuItems(menu).at(2);

    a11y.focusedRole = Accessibility::Role::passwordText;
    item->trigger();
    ASSERT_TRUE(testenv::waitFor([&] { return !notices.shown.isEmpty(); }, 2000));
    a11y.focusedRole = Accessibility::Role::other;
    a11y.trusted = false;
    item->trigger();
    ASSERT_TRUE(testenv::waitFor([&] { return notices.shown.size() == 2; }, 2000));

    const QList<Shown> expected{{localized("hist.secureSkipped"), false, 0, true},
                                {localized("fail.axOff"), false, 0, true}};
    EXPECT_EQ(notices.shown, expected);
    EXPECT_EQ(announcer.posted,
              (QStringList{localized("hist.secureSkipped"), localized("fail.axOff")}));
    EXPECT_EQ(clipboard.text(), u"Hello."); // left there for the user to paste
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_EQ(history->lastText(), std::nullopt);
}

// ---- editing the last insertion

TEST_F(History, ReplaceSelectsPrefixAndBodyBeforeTheCaretAndPastesOverIt)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    ASSERT_EQ(a11y.contents, u"Dear Sir. Hello");

    EXPECT_TRUE(history->replaceLast("World"));
    EXPECT_EQ(a11y.selectionRequests.last(), (TextRange{9, 6}));
    EXPECT_EQ(a11y.contents, u"Dear Sir. World");
    EXPECT_EQ(history->lastText(), u"World");
    EXPECT_TRUE(notices.shown.isEmpty()); // the caller reports it

    // At the very start of a field the range starts at 0.
    a11y.caretAfter("");
    inserter.lastInsert.reset();
    dictate("Hi", "hi");
    EXPECT_TRUE(history->replaceLast("Hey"));
    EXPECT_EQ(a11y.selectionRequests.last(), (TextRange{0, 2}));
    EXPECT_EQ(a11y.contents, u"Hey");
}

TEST_F(History, AnEditIsRefusedWhenTheFieldNoLongerShowsTheInsertion)
{
    struct Case
    {
        const char* name;
        std::function<void(History&)> change;
    };
    const Case cases[] = {
        {"caret moved one character", [](History& t) { t.field(t.a11y.contents, 14); }},
        {"a selection",
         [](History& t) {
             t.a11y.selection = TextRange{12, 3};
         }},
        {"text before the caret differs", [](History& t) { t.field("Dear Sir. Hellp", 15); }},
        {"another application in front",
         [](History& t) {
             t.frontApp.front = RunningApp{777, "org.other", "Other"};
         }},
        {"no application in front", [](History& t) { t.frontApp.front.reset(); }},
        {"the focus in another process", [](History& t) { t.a11y.pid = 777; }},
        {"no focused element", [](History& t) { t.a11y.focused.reset(); }},
        {"accessibility off", [](History& t) { t.a11y.trusted = false; }},
        {"selection unreadable", [](History& t) { t.a11y.hasText = false; }},
        {"61 seconds later", [](History& t) { t.clock = t.clock.addSecs(61); }},
        {"the clock set back", [](History& t) { t.clock = t.clock.addSecs(-1); }},
        {"the field refuses the selection", [](History& t) { t.a11y.takesSelection = false; }},
        {"the field selects something else",
         [](History& t) {
             t.a11y.movesSelectionTo = TextRange{0, 6};
         }},
    };
    for (const Case& c : cases) {
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? " (replace)" : " (delete)"));
            reset();
            make();
            a11y.caretAfter("Dear Sir.");
            dictate("Hello", "hello");
            keys.presses.clear();
            c.change(*this);
            const QString before = a11y.contents;

            EXPECT_FALSE(replace ? history->replaceLast("World") : history->deleteLast());
            EXPECT_TRUE(keys.presses.isEmpty());
            EXPECT_EQ(a11y.contents, before);
            EXPECT_FALSE(history->undoEdit()); // nothing was changed, so nothing to undo
            EXPECT_EQ(notices.shown.last(), notice("cmdx.undoNothing", false));
        }
    }
}

TEST_F(History, DeleteThenUndoWithTheCaretInPlacePutsTheTextBack)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    EXPECT_TRUE(history->deleteLast());
    EXPECT_EQ(keys.presses.last(), deleteKey);
    EXPECT_EQ(a11y.contents, u"Dear Sir.");
    EXPECT_EQ(history->lastText(), std::nullopt);

    clock = clock.addSecs(59); // the window counts from the deletion
    EXPECT_TRUE(history->undoEdit());
    EXPECT_EQ(a11y.contents, u"Dear Sir. Hello");
    EXPECT_EQ(history->lastText(), u"Hello");
    EXPECT_EQ(notices.shown, QList<Shown>{notice("cmdx.undone", true)});
    EXPECT_EQ(announcer.posted, QStringList{localized("cmdx.undone")});

    // The restored insertion can be edited again.
    EXPECT_TRUE(history->replaceLast("Hi"));
    EXPECT_EQ(a11y.contents, u"Dear Sir. Hi");
}

TEST_F(History, AnUndoThatCannotBeDoneLeavesTheTextOnTheClipboardOnce)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    ASSERT_TRUE(history->deleteLast());
    field(a11y.contents, 0); // clicked elsewhere in the field

    EXPECT_FALSE(history->undoEdit());
    EXPECT_EQ(a11y.contents, u"Dear Sir.");
    EXPECT_EQ(clipboard.text(), u"Hello"); // the body, without the prefix
    EXPECT_FALSE(clipboard.secret);
    EXPECT_FALSE(history->undoEdit()); // a failed undo is not tried again
    const QList<Shown> expected{notice("cmdx.undoCopied", false),
                                notice("cmdx.undoNothing", false)};
    EXPECT_EQ(notices.shown, expected);
}

TEST_F(History, UndoAfterTwoReplacementsGoesBackOneStepOnly)
{
    make();
    dictate("one", "one");
    ASSERT_TRUE(history->replaceLast("two"));
    ASSERT_TRUE(history->replaceLast("three"));
    EXPECT_TRUE(history->undoEdit());
    EXPECT_EQ(a11y.contents, u"two");
    EXPECT_EQ(history->lastText(), u"two");
    EXPECT_FALSE(history->undoEdit()); // an undo is never undone
    EXPECT_EQ(a11y.contents, u"two");
    const QList<Shown> expected{notice("cmdx.undone", true), notice("cmdx.undoNothing", false)};
    EXPECT_EQ(notices.shown, expected);
}

TEST_F(History, ReplacingWithAnEmptyText)
{
    make();
    a11y.caretAfter("Dear Sir.");
    dictate("Hello", "hello");
    // The prefix stays: the blank alone is pasted, and the body is now empty.
    EXPECT_TRUE(history->replaceLast(""));
    EXPECT_EQ(keys.presses.last(), controlV);
    EXPECT_EQ(a11y.contents, u"Dear Sir. ");
    EXPECT_EQ(history->lastText(), u"");

    // Without a prefix there is nothing to paste: Delete removes the insertion.
    a11y.caretAfter("");
    inserter.lastInsert.reset();
    dictate("Hello", "hello");
    EXPECT_TRUE(history->replaceLast(""));
    EXPECT_EQ(keys.presses.last(), deleteKey);
    EXPECT_EQ(a11y.contents, u"");
    EXPECT_EQ(history->lastText(), std::nullopt);
}

TEST_F(History, RevertPutsTheRawTextAfterThePrefix)
{
    make();
    a11y.caretAfter("Notes.");
    dictate("Hello, world.", "hello world");
    EXPECT_TRUE(history->revertLast());
    EXPECT_EQ(a11y.contents, u"Notes. hello world");
    EXPECT_EQ(notices.shown, QList<Shown>{notice("hist.reverted", true)});
    EXPECT_EQ(announcer.posted, QStringList{localized("hist.reverted")});

    // Undo brings the polished text back.
    EXPECT_TRUE(history->undoEdit());
    EXPECT_EQ(a11y.contents, u"Notes. Hello, world.");
}

TEST_F(History, RevertThatCannotEditLeavesTheRawTextOnTheClipboard)
{
    struct Case
    {
        const char* name;
        FinalResult result;
        bool inserted;
        std::function<void(History&)> change;
        Shown shown;
    };
    const Case cases[] = {
        {"nothing typed", result("Hello.", "hello"), false, [](History&) {},
         Shown{localized("hist.nothing"), false, 2.0, false}},
        {"already raw", result("hello", "hello"), true, [](History&) {},
         Shown{localized("hist.alreadyRaw"), true, 2.0, false}},
        {"61 seconds later", result("Hello.", "hello"), true,
         [](History& t) { t.clock = t.clock.addSecs(61); },
         Shown{localized("hist.revertCopied"), false, 2.0, false}},
        {"caret moved", result("Hello.", "hello"), true,
         [](History& t) { t.field(t.a11y.contents, 0); },
         Shown{localized("hist.revertCopied"), false, 2.0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        make();
        if (c.inserted)
            ASSERT_EQ(inserter.insert(c.result.text), TextInserter::Result::inserted);
        history->record(c.result, c.inserted);
        c.change(*this);
        const QString before = a11y.contents;
        const auto board = clipboard.text();
        keys.presses.clear();

        EXPECT_FALSE(history->revertLast());
        EXPECT_EQ(notices.shown, QList<Shown>{c.shown});
        EXPECT_EQ(a11y.contents, before);
        EXPECT_TRUE(keys.presses.isEmpty());
        const bool copied = c.shown.text == localized("hist.revertCopied");
        EXPECT_EQ(clipboard.text(), copied ? std::optional<QString>("hello") : board);
    }
}

TEST_F(History, TheLastTextIsOnlyForTheApplicationInFrontWithinTheWindow)
{
    make();
    EXPECT_EQ(history->lastText(), std::nullopt);
    dictate("Hello.", "hello");
    clock = clock.addSecs(60);
    EXPECT_EQ(history->lastText(), u"Hello.");
    frontApp.front = RunningApp{777, "org.other", "Other"};
    EXPECT_EQ(history->lastText(), std::nullopt);
    frontApp.front = RunningApp{editorPid, "org.example.Editor", "Editor"};
    clock = clock.addMSecs(1);
    EXPECT_EQ(history->lastText(), std::nullopt);
}

TEST_F(History, BeforeLaunchHasFinishedNothingIsEdited)
{
    make(false);
    history->record(result("Hello.", "hello"), true); // no inserter: no last insertion
    EXPECT_EQ(history->lastText(), std::nullopt);
    EXPECT_FALSE(history->replaceLast("x"));
    EXPECT_FALSE(history->revertLast());
    EXPECT_TRUE(keys.presses.isEmpty());
    EXPECT_TRUE(notices.shown.isEmpty()); // no overlay yet: announced only
    EXPECT_EQ(announcer.posted, QStringList{localized("hist.nothing")});
    EXPECT_EQ(history->history().entries().size(), 1);
}

TEST_F(History, TheRevertItemRevertsAfterTheMenuCloses)
{
    make();
    dictate("Hello, world.", "hello world");
    QMenu menu;
    history->addMenuItems(&menu);
    keys.presses.clear();
    menu.actions().at(1)->trigger();
    EXPECT_TRUE(keys.presses.isEmpty());
    ASSERT_TRUE(testenv::waitFor([&] { return !keys.presses.isEmpty(); }, 2000));
    EXPECT_EQ(a11y.contents, u"hello world");
}

// ---- the revert shortcut

TEST_F(History, TheRevertShortcutRevertsOnceWhicheverSideIsHeld)
{
    make();
    ASSERT_TRUE(keyMonitor.isRunning());
    using Kind = KeyMonitor::Event::Kind;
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
    keyMonitor.feed(z(ctrlOptCmd | ModifierKeys::leftShift)); // an extra modifier
    keyMonitor.feed(z(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand}));
    pass(50);
    EXPECT_EQ(keys.presses.size(), 1); // only the dictation's own paste

    keyMonitor.feed(z(withRightCmd));
    keyMonitor.feed(z(withRightCmd, true)); // held down: once
    ASSERT_TRUE(testenv::waitFor([&] { return keys.presses.size() == 2; }, 1000));
    EXPECT_EQ(a11y.contents, u"hello world");
    pass(50);
    EXPECT_EQ(notices.shown, QList<Shown>{notice("hist.reverted", true)});

    // No shortcut: nothing matches.
    history->setRevertShortcut(std::nullopt);
    keyMonitor.feed(z(ctrlOptCmd));
    pass(50);
    EXPECT_EQ(notices.shown.size(), 1);
}

TEST_F(History, TheRevertShortcutWaitsForAccessibility)
{
    a11y.trusted = false;
    make();
    EXPECT_FALSE(keyMonitor.isRunning());
    a11y.trusted = true;
    EXPECT_TRUE(testenv::waitFor([&] { return keyMonitor.isRunning(); },
                                 HistoryController::monitorRetryMs + 1500));
    EXPECT_EQ(keyMonitor.starts, 1);
}
