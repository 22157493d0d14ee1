// Reading desktop entries: the localised name, escapes, groups other than the main one,
// hidden entries, and ids of entries in subfolders.
#include "TestFiles.h"
#include "platform/linux/DesktopEntries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testenv::writeFile;

} // namespace

// Each case goes through the static read, which gets the path, id and locale directly, so no
// folder list or index plays a part here.
TEST(DesktopEntries, ReadsNameForLocaleAndIgnoresOtherGroups)
{
    QTemporaryDir dir;
    struct Case
    {
        // Named in the failure output through SCOPED_TRACE, since the cases share one loop body.
        const char* what;
        QByteArray text;
        QString locale;
        std::optional<QString> name; // none: not an entry
        QString wmClass;
    };
    // For ko_KR the order is Name[ko_KR], then Name[ko], then plain Name; a Name[ja] is passed
    // over. In the escapes case the C++ literal puts A\sB\\C in the file, which reads back as "A
    // B\C".
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nType=Application\nName=Editor\n", "ko_KR", "Editor", ""},
        {"locale with country first",
         "[Desktop Entry]\nName=Editor\nName[ko]=편집기\nName[ko_KR]=편집기 KR\n", "ko_KR",
         "편집기 KR", ""},
        {"language next", "[Desktop Entry]\nName=Editor\nName[ko]=편집기\n", "ko_KR", "편집기", ""},
        {"other language ignored", "[Desktop Entry]\nName=Editor\nName[ja]=エディタ\n", "ko_KR",
         "Editor", ""},
        {"escapes and spaces around =",
         "[Desktop Entry]\nName = A\\sB\\\\C\nStartupWMClass=Big Class\n", "", "A B\\C",
         "Big Class"},
        {"actions do not override",
         "[Desktop Entry]\nName=Main\n[Desktop Action new]\nName=New Window\n", "", "Main", ""},
        {"comments and blank lines", "# c\n\n[Desktop Entry]\n# Name=No\nName=Yes\n", "", "Yes",
         ""},
        {"hidden entry", "[Desktop Entry]\nName=Gone\nHidden=true\n", "", std::nullopt, ""},
        {"no main group", "[Something]\nName=No\n", "", std::nullopt, ""},
        {"empty file", "", "", std::nullopt, ""},
    };
    // Gives each case a file of its own, e0.desktop to e9.desktop, so no case reads what an
    // earlier one left.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("e%1.desktop").arg(n++));
        writeFile(path, c.text);
        const auto entry = DesktopEntries::read(path, QStringLiteral("x.desktop"), c.locale);
        // Has to be an ASSERT: past it, an entry implies that c.name holds a value, which the
        // dereference below relies on.
        ASSERT_EQ(entry.has_value(), c.name.has_value());
        if (entry) {
            EXPECT_EQ(entry->name, *c.name);
            EXPECT_EQ(entry->startupWMClass, c.wmClass);
        }
    }
    EXPECT_FALSE(DesktopEntries::read(dir.filePath("missing.desktop"), "m.desktop", ""));
}

// A path another process names: a pipe nobody writes to, an endless device or a huge file
// is given up at once, never waited on or read without end.
TEST(DesktopEntries, APathThatIsNoSmallFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.desktop");
    // A blocking open of a pipe for reading waits until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.desktop");
    // The name ends in .desktop but the link leads to a device whose reads never reach an end.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    QByteArray huge = "[Desktop Entry]\nName=Huge\n";
    // The padding alone is maxEntryBytes long, so with the 26 bytes before it the file exceeds the
    // limit. It starts as a valid entry, which leaves size as the reason to refuse it.
    huge += QByteArray(DesktopEntries::maxEntryBytes, '#');
    writeFile(dir.filePath("huge.desktop"), huge);
    writeFile(dir.filePath("real.desktop"), "[Desktop Entry]\nName=Real\n");
    // A link to a small regular file must still work: what counts is the target, not that the path
    // is a link.
    ASSERT_TRUE(QFile::link(dir.filePath("real.desktop"), dir.filePath("link.desktop")));

    DesktopEntries entries({dir.path()}, "en_US");
    QElapsedTimer timer;
    timer.start();
    for (const char* name : {"pipe.desktop", "zero.desktop", "huge.desktop"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(entries.byPath(dir.filePath(name)));
    }
    // One bound for the three lookups together; it catches slow refusals, while a lookup that
    // blocked for good would hang before reaching it.
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_TRUE(entries.byPath(dir.filePath("link.desktop")));
    EXPECT_EQ(entries.byPath(dir.filePath("link.desktop"))->name, "Real");
}

TEST(DesktopEntries, IdsComeFromTheFirstFolderAndSubfoldersJoinWithHyphens)
{
    QTemporaryDir home, system;
    writeFile(home.filePath("org.example.App.desktop"), "[Desktop Entry]\nName=Mine\n");
    writeFile(system.filePath("org.example.App.desktop"),
              "[Desktop Entry]\nName=System\nStartupWMClass=App\n");
    writeFile(system.filePath("vendor/tool.desktop"),
              "[Desktop Entry]\nName=Tool\nStartupWMClass=Tool\n");

    // Order matters: the home folder comes first, so its org.example.App.desktop wins over the
    // system one.
    DesktopEntries entries({home.path(), system.path()}, "en_US");
    ASSERT_TRUE(entries.byId("org.example.App.desktop"));
    EXPECT_EQ(entries.byId("org.example.App.desktop")->name, "Mine");
    // The user's copy replaces the system entry, whose class then matches nothing.
    EXPECT_FALSE(entries.byStartupWMClass("App"));
    ASSERT_TRUE(entries.byStartupWMClass("Tool"));
    EXPECT_EQ(entries.byStartupWMClass("Tool")->id, "vendor-tool.desktop");
    // The class is matched with its case: "Tool" is found above, "tool" is not.
    EXPECT_FALSE(entries.byStartupWMClass("tool"));
    EXPECT_EQ(entries.byPath(system.filePath("vendor/tool.desktop"))->id, "vendor-tool.desktop");
    // Only a desktop file below one of the folders is read by its path.
    const QString outside = home.filePath("../elsewhere.desktop");
    writeFile(outside, "[Desktop Entry]\nName=Else\n");
    writeFile(home.filePath("notes.txt"), "[Desktop Entry]\nName=Notes\n");
    // The second path leaves the home folder, re-enters it by name and leaves again, so it names
    // the same outside file although its text starts with the home path. The last is a bare id,
    // not a path to a file.
    for (const QString& path :
         {outside,
          home.filePath("../" + QFileInfo(home.path()).fileName() + "/../elsewhere.desktop"),
          home.filePath("notes.txt"), QString("org.example.App.desktop")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(entries.byPath(path));
    }
    // The file lies beside the temporary folder, not in it, so QTemporaryDir would not remove it.
    QFile::remove(outside);

    // A new entry is seen without restarting.
    writeFile(home.filePath("late.desktop"), "[Desktop Entry]\nName=Late\n");
    EXPECT_TRUE(entries.byId("late.desktop"));
}

TEST(DesktopEntries, AnEntryAddedWithinTheTimestampTickOfTheIndexIsSeen)
{
    QTemporaryDir home;
    writeFile(home.filePath("first.desktop"), "[Desktop Entry]\nName=First\n");
    const QByteArray folder = QFile::encodeName(home.path());
    struct stat before;
    // Taken before the lookup below, so it is the stamp the folder has when it is indexed.
    ASSERT_EQ(::stat(folder.constData(), &before), 0);

    DesktopEntries entries({home.path()}, "en_US");
    // This lookup must come before the edit, so that the second one meets an index that lacks
    // late.desktop.
    ASSERT_TRUE(entries.byId("first.desktop"));
    // An edit in the same tick leaves the folder's stamp as it was when it was indexed.
    writeFile(home.filePath("late.desktop"), "[Desktop Entry]\nName=Late\n");
    // utimensat takes the access time first, then the modification time. Putting both back
    // imitates a coarse clock without depending on timing; a check that only compared the folder's
    // modification time would miss the new file.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), times, 0), 0);
    EXPECT_TRUE(entries.byId("late.desktop"));
}
