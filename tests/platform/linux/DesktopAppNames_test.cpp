// Application names for mode rules from desktop entries: the localised Name, the id when the
// entry has none, nothing for an application that is not installed.
#include "platform/linux/DesktopAppNames.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DesktopAppNames, NamesByDesktopEntryId)
{
    QTemporaryDir dir;
    testenv::writeFile(dir.path() + "/org.example.Notes.desktop",
                       "[Desktop Entry]\nType=Application\nName=Notes\nName[ko]=메모\n");
    testenv::writeFile(dir.path() + "/nameless.desktop", "[Desktop Entry]\nType=Application\n");
    DesktopAppNames names(DesktopEntries({dir.path()}, QStringLiteral("ko_KR")));
    EXPECT_EQ(names.displayName("org.example.Notes"), QStringLiteral("메모"));
    EXPECT_EQ(names.displayName("nameless"), QStringLiteral("nameless"));
    EXPECT_EQ(names.displayName("org.example.Gone"), std::nullopt);
    EXPECT_EQ(names.displayName(""), std::nullopt);
}
