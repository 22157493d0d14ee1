// The maker's pages by interface language, the contact mail link and the version string.
#include "app/shell/Links.h"

#include <QFileInfo>
#include <QUrlQuery>
#include <gtest/gtest.h>

// Checks the page addresses, the contact link and the version text against values built from the
// same constants the code uses, so a moved site or a new release leaves the tests valid. Korean
// pages sit at the site root and the others under "en/".
TEST(Links, PagesAreEnglishUnlessTheInterfaceIsKorean)
{
    EXPECT_EQ(Links::page("terms", true).toString(), QString(Links::siteRoot) + "terms.html");
    EXPECT_EQ(Links::page("terms", false).toString(), QString(Links::siteRoot) + "en/terms.html");
    EXPECT_EQ(Links::page("delete-account", false).toString(),
              QString(Links::siteRoot) + "en/delete-account.html");
}

TEST(Links, ContactSubjectSurvivesEncoding)
{
    // The second subject holds characters with a meaning of their own in a URL: a bare & would
    // start another query item, which the count of one rules out, and a bare # would cut the
    // subject off.
    for (const QString& subject :
         {QStringLiteral("Parlora 0.1.0 (57) 문의"), QStringLiteral("a&b=c+d #e%f")}) {
        const QUrl url = Links::contact(subject);
        SCOPED_TRACE(url.toEncoded().toStdString());
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), "mailto");
        EXPECT_EQ(url.path(), QString(Links::contactAddress));
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
        EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
        // What a mail program receives is plain ASCII.
        EXPECT_FALSE(url.toEncoded().contains(' '));
    }
    EXPECT_TRUE(Links::contact().toString().startsWith("mailto:"));
}

TEST(Links, VersionMarksAMissingPartWithAQuestionMark)
{
    EXPECT_EQ(Links::version("1.4.0", "57"), "1.4.0 (57)");
    EXPECT_EQ(Links::version("1.4.0", std::nullopt), "1.4.0 (?)");
    // An empty build number counts as missing.
    EXPECT_EQ(Links::version("1.4.0", ""), "1.4.0 (?)");
    EXPECT_EQ(Links::version(std::nullopt, std::nullopt), "? (?)");
    EXPECT_TRUE(Links::version().startsWith(OMBRIX_VERSION " ("));
    // A build from a git checkout knows its build number.
    if (QFileInfo::exists(QStringLiteral(OMBRIX_SOURCE_DIR "/.git"))) {
        // Tested by existence alone, since .git is a plain file in a linked worktree.
        EXPECT_FALSE(Links::version().contains(u"(?)")) << Links::version().toStdString();
    }
}
