// The history file: its private file form, the rows it loads, the bad forms it meets (moved
// aside, never written through), and saves that fail or are cut short by a crash.
#include "HistoryRows.h"
#include "TestFiles.h"
#include "app/history/HistoryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testenv::historyFileOf;
using testenv::historyRow;

using testenv::readFile;
using testenv::writeFile;

// The lstat call reports on the path itself, so a link left at the path would show its own mode
// and not its target's. A path that cannot be read gives 0, which no expected mode in these tests
// equals, so a missing file fails the comparison.
mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600, and a folder's
    // 040700 becomes 0700.
    return st.st_mode & 07777;
}

// Hidden entries are listed too, since a temporary file such as .history.json.tmp begins with a
// dot and would otherwise go unnoticed by the tests that count entries.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Holds the two halves a running application has: the rows in memory and the object that reads and
// writes them. A test may call load() again to act out another launch against whatever is then on
// disk. The folder belongs to the fixture and goes with it.
struct HistoryFileTest : ::testing::Test
{
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above it. The support folder does not exist at
    // first; a test that does not write the file by hand leaves its creation to the code under
    // test.
    QString file = dir.path() + "/support/history.json";
    std::unique_ptr<HistoryFile> historyFile;
    InsertionHistory history{true, {}};

    // The file read as at launch, with history kept.
    void load()
    {
        // A new object for each load, so nothing remembered from an earlier reading, such as a
        // file that could not be moved aside, carries over.
        historyFile = std::make_unique<HistoryFile>(file);
        history = historyFile->load(true);
    }
    // A result recorded: a row added and the file saved.
    void add(const HistoryEntry& entry)
    {
        // The row goes into memory first and the whole history is then saved. The outcome of the
        // save is not checked here, so tests of failing saves compare memory and disk themselves.
        history.add(entry);
        historyFile->save(history);
    }
};

} // namespace

TEST_F(HistoryFileTest, ARecordedRowIsWrittenPrivatelyInTheFileForm)
{
    ::umask(022);
    load();
    add(HistoryEntry{QUuid::createUuid(), "Hello, world.", "hello world", true,
                     QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27, 640), Qt::UTC), true});

    // With the umask of 022, the usual creation modes 0666 and 0777 would come out as 0644 and
    // 0755, so these two values show that the modes were narrowed on purpose.
    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(file).path()), mode_t(0700));
    // A single entry also shows that no temporary file is left after a save that worked.
    EXPECT_EQ(folderEntries(QFileInfo(file).path()), QStringList{"history.json"});
    const QByteArray bytes = readFile(file);
    EXPECT_FALSE(bytes.contains("\": ") || bytes.contains('\n')); // compact
    const QJsonArray rows = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject o = rows.first().toObject();
    // QJsonObject gives its keys in sorted order, so this checks which members exist and not the
    // order they were written in.
    EXPECT_EQ(o.keys(), (QStringList{"date", "id", "inserted", "polished", "raw", "text"}));
    EXPECT_EQ(o.value("text").toString(), u"Hello, world.");
    EXPECT_EQ(o.value("raw").toString(), u"hello world");
    EXPECT_EQ(o.value("polished"), QJsonValue(true));
    EXPECT_EQ(o.value("inserted"), QJsonValue(true));
    // The 640 milliseconds are cut off, not rounded: 09:15:27.640 stays at second 27.
    EXPECT_EQ(o.value("date").toString(), u"2025-03-04T09:15:27Z");
    EXPECT_EQ(o.value("id").toString(),
              history.entries().first().id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(HistoryFileTest, AFileOfTwentyFiveRowsLoadsItsFirstTwenty)
{
    QList<HistoryEntry> rows;
    for (int i = 0; i < 25; ++i)
        rows.append(historyRow(i));
    writeFile(file, historyFileOf(rows));
    load();
    // Rows 0 to 19 in file order; the five at the end, 20 to 24, are dropped.
    EXPECT_EQ(history.entries(), rows.mid(0, 20));
    EXPECT_TRUE(history.keeps());
}

// Runs each bad form through the same path: build it in a fresh folder, load, find it under its
// new name, then save a row and see that neither the moved file nor a link's target has changed.
TEST_F(HistoryFileTest, AnUnusableFileStartsEmptyIsKeptAsideAndNothingIsWrittenThroughIt)
{
    const QString victim = dir.path() + "/elsewhere.json";
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool regular; // what is moved aside is a file of its own (not a link or folder)
    };
    const QByteArray good = historyFileOf({historyRow(1), historyRow(2)});
    // Once closed, this is a valid empty array padded with blanks, so its size alone makes it
    // unusable. Blocks of 65536 blanks are added until the limit is passed.
    QByteArray huge = "[";
    while (huge.size() <= HistoryFile::maxFileBytes)
        huge += QByteArray(1 << 16, ' ');
    huge += "]";
    const Case cases[] = {
        {"not JSON", [&] { writeFile(file, "{not json"); }, true},
        {"truncated", [&] { writeFile(file, good.left(good.size() / 2)); }, true},
        {"empty", [&] { writeFile(file, ""); }, true},
        {"a member of the wrong type",
         [&] {
             // QByteArray::replace edits in place, so it works on a copy and the later link case
             // still gets the intact rows.
             QByteArray b = good;
             writeFile(file, b.replace("\"polished\":true", "\"polished\":\"yes\""));
         },
         true},
        {"an object, not an array", [&] { writeFile(file, "{}"); }, true},
        {"huge", [&] { writeFile(file, huge); }, true},
        {"a link to elsewhere",
         [&] {
             // The target holds two valid rows. If the link were followed on loading, they would
             // appear in the history and the check for an empty one would fail.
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
        // The link's target lies outside this folder, so it is removed separately on the next
        // line.
        QDir(QFileInfo(file).path()).removeRecursively();
        QFile::remove(victim);
        c.make();
        // Read before load(), which moves the file away from this path.
        const QByteArray before = c.regular ? readFile(file) : QByteArray();

        load();
        EXPECT_TRUE(history.entries().isEmpty());
        QStringList names = folderEntries(QFileInfo(file).path());
        // Exactly one entry means the file was renamed and not copied: history.json itself is gone
        // until the next save.
        ASSERT_EQ(names.size(), 1) << names.join(' ').toStdString();
        const QString aside = QFileInfo(file).path() + "/" + names.first();
        EXPECT_TRUE(names.first().startsWith("history.json.corrupt-"));
        if (c.regular) {
            EXPECT_EQ(readFile(aside), before);
            EXPECT_EQ(modeOf(aside), mode_t(0600));
        }

        add(historyRow(0));
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(InsertionHistory::entries(readFile(file)), history.entries());
        if (c.regular) {
            EXPECT_EQ(readFile(aside), before);
        }
        // Only the link case creates this file; in the others the check is skipped.
        if (QFileInfo::exists(victim)) {
            EXPECT_EQ(readFile(victim), good);
        }
    }
}

TEST_F(HistoryFileTest, AFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    writeFile(file, "{damaged");
    {
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        // Fails as the system call would, with -1 and errno set, so the code takes its ordinary
        // error path.
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EACCES;
            return -1;
        };
        // The replaced calls hold until the end of this block. The save after it needs the real
        // rename to work again.
        AtomicFile::ScopedSyscalls scoped(calls);
        load();
        add(historyRow(1));
        EXPECT_EQ(readFile(file), "{damaged");
        EXPECT_EQ(history.entries().size(), 1); // kept in memory
    }
    // Once the file can be moved aside, the next save does it before writing.
    add(historyRow(2));
    // Both rows are there: the one whose save was refused stayed in memory and is written along
    // with the new one.
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), 2);
    // The new history.json and the damaged file under its other name.
    EXPECT_EQ(folderEntries(QFileInfo(file).path()).size(), 2);
}

TEST_F(HistoryFileTest, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    // The child is forked from this state, so it writes to this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QList<HistoryEntry> old{historyRow(1), historyRow(2)};
    writeFile(file, historyFileOf(old));
    // The statement runs in a forked child, so its load() and add() leave this process's history
    // and historyFile untouched. That is why the parent loads for itself afterwards.
    EXPECT_EXIT(
        {
            load();
            AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
            calls.rename = [](const char*, const char*) -> int { ::_exit(3); };
            AtomicFile::ScopedSyscalls scoped(calls);
            add(historyRow(0));
        },
        ::testing::ExitedWithCode(3), "");
    // The new rows reached the temporary file only.
    EXPECT_EQ(readFile(file), historyFileOf(old));
    // The child ended through _exit inside the rename, so no cleanup ran and the temporary file
    // stayed behind. The save below must cope with it and leave none.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(file).path() + "/.history.json.tmp"));

    load();
    EXPECT_EQ(history.entries(), old);
    add(historyRow(0));
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), 3);
    EXPECT_EQ(folderEntries(QFileInfo(file).path()), QStringList{"history.json"});
}

TEST_F(HistoryFileTest, AFailedSaveKeepsTheRowsAndTheNextSaveWritesThemAll)
{
    load();
    add(historyRow(1));
    {
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        // The failure comes at the flush to disk, before the new content may take the old file's
        // place.
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        AtomicFile::ScopedSyscalls scoped(calls);
        add(historyRow(2));
    }
    // Disk and memory now differ, one row against two, until a later save succeeds.
    EXPECT_EQ(InsertionHistory::entries(readFile(file)).size(), 1);
    EXPECT_EQ(history.entries().size(), 2);
    add(historyRow(3));
    EXPECT_EQ(InsertionHistory::entries(readFile(file)), history.entries());
    EXPECT_EQ(history.entries().size(), 3);
}

TEST_F(HistoryFileTest, CopiesOfUnreadableFilesAreCappedAndGoWithTheHistory)
{
    const QString folder = QFileInfo(file).path();
    const auto copies = [&] {
        QStringList names = folderEntries(folder);
        names.removeAll("history.json");
        return names;
    };
    // Each call loads at once, which moves the damaged file aside and frees the path for the next
    // one. The number in the content tells the copies apart.
    const auto damage = [&](int n) {
        writeFile(file, "{damaged " + QByteArray::number(n));
        load();
    };
    for (int n = 1; n <= 5; ++n)
        damage(n);
    QStringList kept = copies();
    ASSERT_EQ(kept.size(), HistoryFile::keptCopies);
    QList<QByteArray> contents;
    for (const QString& name : kept)
        contents << readFile(folder + "/" + name);
    // Sorted by content, because the listing follows the file names, whose order need not be the
    // order of age. Of 1 to 5, the newest three remain.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QList<QByteArray>{"{damaged 3", "{damaged 4", "{damaged 5"}));

    struct Case
    {
        const char* name;
        std::function<void()> forget;
        bool fileStays;
    };
    const Case cases[] = {
        {"cleared",
         [&] {
             history.clear();
             historyFile->clear(history);
         },
         true},
        {"switched off",
         [&] {
             history.setKeeps(false);
             historyFile->save(history);
         },
         false},
        {"off at launch", [&] { HistoryFile(file).load(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes copies left by the five damages above or by an earlier case, so that the count
        // of two below comes from 6 and 7 alone.
        for (const QString& name : copies())
            QFile::remove(folder + "/" + name);
        damage(6);
        damage(7);
        // Puts a readable history.json beside the two copies, so that forgetting has both kinds of
        // file to deal with.
        add(historyRow(1));
        ASSERT_EQ(copies().size(), 2);
        c.forget();
        EXPECT_EQ(copies(), QStringList());
        EXPECT_EQ(QFileInfo::exists(file), c.fileStays);
        if (c.fileStays) {
            EXPECT_EQ(readFile(file), "[]");
        }
    }
}

TEST_F(HistoryFileTest, ClearRemovesAnUnreadableFileThatCouldNotBeMovedAside)
{
    writeFile(file, "{damaged");
    {
        AtomicFile::Syscalls calls = AtomicFile::Syscalls::system();
        calls.renameNoReplace = [](const char*, const char*) {
            errno = EXDEV;
            return -1;
        };
        AtomicFile::ScopedSyscalls scoped(calls);
        load();
    }
    EXPECT_EQ(readFile(file), "{damaged"); // not moved, and still never written over
    history.clear();
    // A save must refuse to overwrite this file, but clearing discards the history on purpose, so
    // the unreadable file goes as well and no copy is kept.
    historyFile->clear(history);
    EXPECT_EQ(readFile(file), "[]");
    EXPECT_EQ(folderEntries(QFileInfo(file).path()), QStringList{"history.json"});
}
