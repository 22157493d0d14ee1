/*
 * Three questions around a hand-off are tested: whether a command result qualifies, how a text is
 * squeezed into one line, and how long a notice lasts. The first two run through tables whose rows
 * hold input and expected value, and a failed row prints its name or text.
 */
#include "core/handoff/Handoff.h"

#include <gtest/gtest.h>

namespace {

CommandResult result(CommandAction action, QString raw, bool unlisted)
{
    return CommandResult{std::move(action), std::move(raw), std::nullopt, unlisted};
}

TEST(Handoff, ShouldHandOffOnlyUnknownUnlistedNonBlankWhenEnabled)
{
    const CommandAction unknown{CommandAction::Unknown{}};
    // Only the first row hands off; each row below spoils one condition, so a wrong answer points
    // to that condition. The ideographic space U+3000 counts as blank.
    struct Case
    {
        const char* name;
        CommandResult result;
        bool enabled;
        bool expected;
    } cases[] = {
        {"a real sentence", result(unknown, "터미널 닫아 줘", true), true, true},
        {"hand-off off", result(unknown, "터미널 닫아 줘", true), false, false},
        {"listed unknown", result(unknown, "터미널 닫아 줘", false), true, false},
        {"blank sentence", result(unknown, " \n\t\u3000 ", true), true, false},
        {"empty sentence", result(unknown, "", true), true, false},
        {"another action", result({CommandAction::PressEnter{}}, "엔터", true), true, false},
        {"an action with payload", result({CommandAction::SetPolish{true}}, "다듬기 켜", true),
         true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Handoff::shouldHandOff(c.result, c.enabled), c.expected) << c.name;
}

TEST(Handoff, OneLineCleansMarksAndFoldsSpace)
{
    // Asterisks go in pairs: of three, one stays; of four, none. The limit includes the ellipsis,
    // so 61 characters with limit 60 become 59 and the ellipsis, while exactly 60 stay whole.
    struct Case
    {
        QString text;
        qsizetype limit;
        QString expected;
    } cases[] = {
        {"**중요** 파일을 `git`으로\n\n올렸어요.  ", 60, "중요 파일을 git으로 올렸어요."},
        {"a***b", 60, "a*b"},
        {"a****b", 60, "ab"},
        {QString::fromUtf8("one\u2028two\u00a0three\u3000four\r\nfive"), 60,
         "one two three four five"},
        {QString(61, u'x'), 60, QString(59, u'x') + QChar(0x2026)},
        {QString(60, u'x'), 60, QString(60, u'x')},
        {"abc", 1, QString(QChar(0x2026))},
        // Characters as the user sees them: a flag is one, not four UTF-16 units.
        {QString::fromUtf8("🇰🇷🇰🇷🇰🇷"), 2, QString::fromUtf8("🇰🇷\u2026")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Handoff::oneLine(c.text, c.limit), c.expected) << c.text.toStdString();
}

TEST(Handoff, NoticeDurationGrowsWithTheTextWithinTwoToSixSeconds)
{
    // The expected values lie on 1 + 0.08 per character, held between 2 and 6: 12 characters give
    // 1.96 and are raised to 2, 13 give 2.04, 63 give 6.04 and are lowered to 6.
    EXPECT_DOUBLE_EQ(Handoff::noticeDuration(""), 2.0);
    EXPECT_DOUBLE_EQ(Handoff::noticeDuration(QString(12, u'가')), 2.0);
    EXPECT_DOUBLE_EQ(Handoff::noticeDuration(QString(13, u'가')), 2.04);
    EXPECT_DOUBLE_EQ(Handoff::noticeDuration(QString(50, u'a')), 5.0);
    EXPECT_DOUBLE_EQ(Handoff::noticeDuration(QString(63, u'a')), 6.0);
    EXPECT_DOUBLE_EQ(Handoff::noticeDuration(QString(200, u'a')), 6.0);
}

} // namespace
