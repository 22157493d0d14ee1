/*
 * Checks that a folder path put into a link comes back unchanged, and that texts which merely
 * resemble such a link are refused. url builds a QUrl from an optional path, while isLink and path
 * read plain text. The round trip therefore goes through the fully encoded text of the QUrl.
 */
#include "core/vocab/ProjectVocabLink.h"

#include <gtest/gtest.h>

namespace {

QString text(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

TEST(ProjectVocabLink, FolderPathsGoThereAndBack)
{
    EXPECT_EQ(text(ProjectVocabLink::url(QStringLiteral("/src/app"))),
              "parlora://project-vocab?path=/src/app");
    EXPECT_EQ(text(ProjectVocabLink::url(QStringLiteral("/src/my app"))),
              "parlora://project-vocab?path=/src/my%20app");
    // Left bare, the & would start a second query item and the # a fragment, while %+ would not be
    // a valid escape. The path has to come back exactly, so url must encode what path decodes.
    for (const QString& path :
         {QStringLiteral("/src/my app"), QStringLiteral("/a&path=/b"), QStringLiteral("/c#d?e"),
          QStringLiteral("/50%+1"), QStringLiteral("/프로젝트/日本"), QStringLiteral("/")}) {
        const QString link = text(ProjectVocabLink::url(path));
        EXPECT_TRUE(ProjectVocabLink::isLink(link)) << link.toStdString();
        EXPECT_EQ(ProjectVocabLink::path(link), path) << link.toStdString();
    }
}

TEST(ProjectVocabLink, WithoutAPathNoQuery)
{
    EXPECT_EQ(text(ProjectVocabLink::url(std::nullopt)), "parlora://project-vocab");
    EXPECT_EQ(ProjectVocabLink::path("parlora://project-vocab"), std::nullopt);
    // A null QString inside the optional still counts as a value, so the query is written with
    // nothing after the equals sign. Reading that gives nullopt, because an empty path is not
    // absolute.
    EXPECT_EQ(text(ProjectVocabLink::url(QString())), "parlora://project-vocab?path=");
    EXPECT_EQ(ProjectVocabLink::path("parlora://project-vocab?path="), std::nullopt);
}

TEST(ProjectVocabLink, RecognisesOnlyTheSchemeAndHostAsWritten)
{
    struct Case
    {
        const char* url;
        bool link;
    };
    // QUrl lower-cases scheme and host when it parses, so the upper-case cases are refused only if
    // the text is compared as given. A port after the host does no harm.
    for (const Case c :
         {Case{"parlora://project-vocab", true}, Case{"parlora://project-vocab?path=/x", true},
          Case{"parlora://project-vocab:99/?path=/x", true}, Case{"parlora://auth?code=1", false},
          Case{"PARLORA://project-vocab", false}, Case{"parlora://Project-Vocab", false},
          Case{"parlora:project-vocab", false}, Case{"https://project-vocab", false},
          Case{"project-vocab", false}, Case{"", false}}) {
        EXPECT_EQ(ProjectVocabLink::isLink(QString::fromUtf8(c.url)), c.link) << c.url;
    }
}

TEST(ProjectVocabLink, PathIsTheFirstPathItemWhenAbsolute)
{
    struct Case
    {
        const char* url;
        std::optional<QString> path;
    };
    // The first path item decides alone: with path=rel&path=/b the later absolute path is not
    // tried. A plus sign stays a plus and is not read as a space.
    for (const Case& c : {Case{"parlora://project-vocab?path=src/app", std::nullopt},
                          Case{"parlora://project-vocab?path=/a&path=/b", QStringLiteral("/a")},
                          Case{"parlora://project-vocab?path=rel&path=/b", std::nullopt},
                          Case{"parlora://project-vocab?x=1&path=%2Fa%20b", QStringLiteral("/a b")},
                          Case{"parlora://project-vocab?path", std::nullopt},
                          Case{"parlora://project-vocab?Path=/a", std::nullopt},
                          Case{"parlora://project-vocab?path=/a+b", QStringLiteral("/a+b")},
                          Case{"not a url at all", std::nullopt}}) {
        EXPECT_EQ(ProjectVocabLink::path(QString::fromUtf8(c.url)), c.path) << c.url;
    }
}
