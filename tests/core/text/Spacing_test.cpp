#include "core/text/Spacing.h"

#include <gtest/gtest.h>

using Spacing::Before;

namespace {

struct PrefixCase
{
    const char* text;
    Before before;
    bool lastInsertEndedSentence;
    const char* expected;
};

Before after(const char* c)
{
    return Before::characterBefore(QString::fromUtf8(c));
}

} // namespace

TEST(Spacing, PrefixFollowsWhatPrecedesTheCaret)
{
    const PrefixCase cases[] = {
        // empty text: nothing, whatever precedes it
        {"", after("."), true, ""},
        {"", Before::unknown(), true, ""},
        // whitespace and punctuation at the front carry their own spacing
        {" hello", after("."), true, ""},
        {"\nhello", after("."), true, ""},
        {"\r\nhello", after("."), true, ""},
        {"(hello)", after("."), true, ""},
        {"\"hello\"", after("!"), true, ""},
        {"\u3000hello", after("."), true, ""},
        // Latin letters and digits get a space only after a sentence end
        {"Hello", after("."), false, " "},
        {"Hello", after("?"), false, " "},
        {"Hello", after("!"), false, " "},
        {"Hello", after("\u2026"), false, " "},
        {"42 apples", after("."), false, " "},
        {"Hello", after("a"), true, ""},
        {"Hello", after("7"), true, ""},
        {"Hello", after(" "), true, ""},
        {"Hello", after(","), true, ""},
        {"Hello", after(":"), true, ""},
        // full-width marks are not followed by a space
        {"Hello", after("\u3002"), true, ""},
        {"Hello", after("\u3001"), true, ""},
        {"Hello", after("\uFF01"), true, ""},
        {"Hello", after("\uFF1F"), true, ""},
        // a full stop carrying a combining mark is another character
        {"Hello", after(".\u0301"), true, ""},
        // kana and CJK ideographs never get a space; Hangul follows the Latin rules
        {"\u3053\u3093\u306B\u3061\u306F", after("."), true, ""}, // hiragana
        {"\u30AB\u30BF\u30AB\u30CA", after("."), true, ""},       // katakana
        {"\u65E5\u672C", after("."), true, ""},                   // unified ideographs
        {"\u3400", after("."), true, ""},                         // extension A
        {"\uAC00\uB098\uB2E4", after("."), false, " "},           // Hangul syllables
        {"\uAC00\uB098\uB2E4", after("a"), true, ""},
        // start of text: never
        {"Hello", Before::startOfText(), true, ""},
        // unknown context: the previous insertion decides
        {"Hello", Before::unknown(), true, " "},
        {"Hello", Before::unknown(), false, ""},
        {"\u65E5\u672C", Before::unknown(), true, ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Spacing::prefix(text, c.before, c.lastInsertEndedSentence),
                  QString::fromUtf8(c.expected))
            << "text \"" << c.text << "\" after \"" << c.before.character.toStdString()
            << "\" kind " << int(c.before.kind);
    }
}

TEST(Spacing, PrefixTakesAnyUnicode)
{
    // A lone surrogate at the front is neither whitespace, punctuation nor CJK.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x");
    EXPECT_EQ(Spacing::prefix(lone, after("."), false), QStringLiteral(" "));
    // An emoji outside the Basic Multilingual Plane is judged by its whole scalar.
    EXPECT_EQ(Spacing::prefix(QString::fromUtf8("\U0001F600"), after("."), false),
              QStringLiteral(" "));
    // CJK extension B (outside the listed ranges) follows the Latin rules.
    EXPECT_EQ(Spacing::prefix(QString::fromUtf8("\U00020000"), after("."), false),
              QStringLiteral(" "));
}

TEST(Spacing, EndsSentenceLooksAtTheLastCharacter)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"Done.", true},
        {"Really?", true},
        {"Yes!", true},
        {"Well\u2026", true},
        {"\u7D42\u308F\u308A\u3002", true}, // ideographic full stop ends a sentence here
        {"", false},
        {"Done. ", false},
        {"Done", false},
        {"\u306F\u3044\uFF01", false},
        {"\u306F\u3044\uFF1F", false},
        {"Done.\u0301", false}, // the last character is the full stop with its mark
    };
    for (const auto& c : cases)
        EXPECT_EQ(Spacing::endsSentence(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Spacing, BeforeComparesCharactersUnderCanonicalEquivalence)
{
    EXPECT_EQ(after("\u00E9"), after("e\u0301"));
    EXPECT_NE(after("a"), after("b"));
    EXPECT_NE(after("a"), Before::unknown());
    EXPECT_NE(Before::unknown(), Before::startOfText());
}
