// Links of the application's scheme go to the route of their host, with their raw text;
// anything else is dropped.
#include "app/shell/UrlRouter.h"

#include <gtest/gtest.h>

TEST(UrlRouter, EachLinkGoesToTheRouteOfItsHost)
{
    QStringList auth, vocab;
    UrlRouter router;
    router.add(QStringLiteral("auth"), [&](const QString& raw) { auth << raw; });
    router.add(QStringLiteral("project-vocab"), [&](const QString& raw) { vocab << raw; });

    struct Case
    {
        const char* link;
        bool routed;
    };
    const Case cases[] = {
        {"parlora://auth?code=a%2Bb", true},
        {"PARLORA://auth?error=cancelled", true}, // schemes are compared without case
        {"parlora://auth", true},
        {"parlora://project-vocab?path=/home/ana/app", true},
        {"parlora://AUTH?code=x", false}, // hosts are ours, compared exactly
        {"parlora://ana@auth?code=x", false},
        {"parlora://other?code=x", false},
        {"https://auth?code=x", false},
        {"parlora:auth?code=x", false},
        {"--verbose", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(router.open(QString::fromLatin1(c.link)), c.routed) << c.link;
    EXPECT_EQ(auth, (QStringList{"parlora://auth?code=a%2Bb", "PARLORA://auth?error=cancelled",
                                 "parlora://auth"}));
    EXPECT_EQ(vocab, QStringList{"parlora://project-vocab?path=/home/ana/app"});

    // Handed-over arguments: only the links among them are opened.
    auth.clear();
    router.openAll({QStringLiteral("--x"), QStringLiteral("parlora://auth?code=1"),
                    QStringLiteral("/tmp/file"), QStringLiteral("parlora://auth?code=2")});
    EXPECT_EQ(auth, (QStringList{"parlora://auth?code=1", "parlora://auth?code=2"}));
}
