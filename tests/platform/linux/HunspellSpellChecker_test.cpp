// The installed English dictionary answers the vocabulary engine's common-word test.
#include "platform/linux/HunspellSpellChecker.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks that the checker calls ordinary words common, capitalised or inflected ones too, but not
// names, identifiers or made-up words, and that it answers no when it has no dictionary.
TEST(HunspellSpellChecker, OrdinaryWordsAreCommonProductNamesAreNot)
{
    HunspellSpellChecker checker;
    ASSERT_TRUE(checker.isLoaded()) << "hunspell-en-us is not installed";
    for (const char* word : {"widget", "Widget", "parser", "Gadget", "handler", "running"}) {
        EXPECT_TRUE(checker.isCommon(QString::fromLatin1(word))) << word;
    }
    for (const char* word : {"Kubernetes", "Postgres", "fooBar", "objabi", "ctxt", "Zorblax"}) {
        EXPECT_FALSE(checker.isCommon(QString::fromLatin1(word))) << word;
    }
    EXPECT_FALSE(checker.isCommon(QString()));
    EXPECT_FALSE(
        checker.isCommon(QStringLiteral("\U0001F600"))); // outside the dictionary's letters
}

TEST(HunspellSpellChecker, WithoutADictionaryNothingIsCommon)
{
    // An empty directory as the only search path hides any installed dictionary, so "widget",
    // common above, is not common here.
    QTemporaryDir empty;
    HunspellSpellChecker checker({empty.path()});
    EXPECT_FALSE(checker.isLoaded());
    EXPECT_FALSE(checker.isCommon(QStringLiteral("widget")));
}
