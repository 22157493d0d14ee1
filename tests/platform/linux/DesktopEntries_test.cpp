// Reading desktop entries: the localised name, escapes, groups other than the main one,
// hidden entries, and ids of entries in subfolders.
#include "TestFiles.h"
#include "platform/linux/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using testenv::writeFile;

} // namespace

TEST(DesktopEntries, ReadsNameForLocaleAndIgnoresOtherGroups)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* what;
        QByteArray text;
        QString locale;
        std::optional<QString> name; // none: not an entry
        QString wmClass;
    };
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
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("e%1.desktop").arg(n++));
        writeFile(path, c.text);
        const auto entry = DesktopEntries::read(path, QStringLiteral("x.desktop"), c.locale);
        ASSERT_EQ(entry.has_value(), c.name.has_value());
        if (entry) {
            EXPECT_EQ(entry->name, *c.name);
            EXPECT_EQ(entry->startupWMClass, c.wmClass);
        }
    }
    EXPECT_FALSE(DesktopEntries::read(dir.filePath("missing.desktop"), "m.desktop", ""));
}

TEST(DesktopEntries, IdsComeFromTheFirstFolderAndSubfoldersJoinWithHyphens)
{
    QTemporaryDir home, system;
    writeFile(home.filePath("org.example.App.desktop"), "[Desktop Entry]\nName=Mine\n");
    writeFile(system.filePath("org.example.App.desktop"),
              "[Desktop Entry]\nName=System\nStartupWMClass=App\n");
    writeFile(system.filePath("vendor/tool.desktop"),
              "[Desktop Entry]\nName=Tool\nStartupWMClass=Tool\n");

    DesktopEntries entries({home.path(), system.path()}, "en_US");
    ASSERT_TRUE(entries.byId("org.example.App.desktop"));
    EXPECT_EQ(entries.byId("org.example.App.desktop")->name, "Mine");
    // The user's copy replaces the system entry, whose class then matches nothing.
    EXPECT_FALSE(entries.byStartupWMClass("App"));
    ASSERT_TRUE(entries.byStartupWMClass("Tool"));
    EXPECT_EQ(entries.byStartupWMClass("Tool")->id, "vendor-tool.desktop");
    EXPECT_FALSE(entries.byStartupWMClass("tool"));
    EXPECT_EQ(entries.byPath(system.filePath("vendor/tool.desktop"))->id, "vendor-tool.desktop");
    const QString outside = home.filePath("../elsewhere.desktop");
    writeFile(outside, "[Desktop Entry]\nName=Else\n");
    EXPECT_EQ(entries.byPath(outside)->id, "elsewhere.desktop");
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
    ASSERT_EQ(::stat(folder.constData(), &before), 0);

    DesktopEntries entries({home.path()}, "en_US");
    ASSERT_TRUE(entries.byId("first.desktop"));
    // An edit in the same tick leaves the folder's stamp as it was when it was indexed.
    writeFile(home.filePath("late.desktop"), "[Desktop Entry]\nName=Late\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), times, 0), 0);
    EXPECT_TRUE(entries.byId("late.desktop"));
}
