/*
 * Checks three answers derived from a command: whether it needs accessibility access, which
 * message key reports its outcome, and how it is described in text. The two tables use the
 * description to name a failing row, and the last test checks the description itself.
 */
#include "core/commands/CommandRules.h"

#include <gtest/gtest.h>

using LastInsertionCommands::Outcome;
using A = CommandAction;

namespace {

TEST(CommandRules, AccessibilityIsNeededByWhatReachesTheFocusedApplication)
{
    struct Case
    {
        CommandAction action;
        // Only the PressEnter rows differ by this setting; InsertNewline needs access even with it
        // off.
        bool enterEnabled;
        bool needs;
    };
    const Case cases[] = {
        {{A::ReplaceLast{"x", std::nullopt}}, false, true},
        {{A::DeleteLast{}}, false, true},
        {{A::InsertNewline{}}, false, true},
        {{A::RevertLast{}}, false, true},
        {{A::UndoEdit{}}, false, true},
        // Enter is refused by its setting before anything is typed.
        {{A::PressEnter{}}, true, true},
        {{A::PressEnter{}}, false, false},
        {{A::SetMode{DictationMode::daily}}, true, false},
        {{A::SetAutoMode{true}}, true, false},
        {{A::SetPolish{false}}, true, false},
        {{A::Unknown{}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandRules::describe(c.action).toStdString());
        EXPECT_EQ(CommandRules::needsAccessibility(c.action, c.enterEnabled), c.needs);
    }
}

TEST(CommandRules, LastInsertionKeyByOutcomeAndAction)
{
    struct Case
    {
        CommandAction action;
        Outcome outcome;
        const char* key;
    };
    const auto replace = [](std::optional<QString> lang) {
        return CommandAction{A::ReplaceLast{"text", lang}};
    };
    // The outcome is looked at before the action: nothingToEdit gives the same key for a
    // replacement and a deletion. With done, the action picks the key, and a replacement also
    // looks at its language, where anything but en, ko or ja falls back to cmdx.replaced.
    const Case cases[] = {
        {replace("en"), Outcome::nothingToEdit, "cmdx.nothing"},
        {{A::DeleteLast{}}, Outcome::nothingToEdit, "cmdx.nothing"},
        {{A::PressEnter{}}, Outcome::enterDisabled, "cmdx.enterOff"},
        {replace("en"), Outcome::done, "cmdx.replacedEn"},
        {replace("ko"), Outcome::done, "cmdx.replacedKo"},
        {replace("ja"), Outcome::done, "cmdx.replacedJa"},
        {replace(std::nullopt), Outcome::done, "cmdx.replaced"},
        {replace("EN"), Outcome::done, "cmdx.replaced"}, // codes compare exactly
        {replace("fr"), Outcome::done, "cmdx.replaced"},
        {{A::RevertLast{}}, Outcome::done, "cmdx.reverted"},
        {{A::DeleteLast{}}, Outcome::done, "cmdx.deleted"},
        {{A::UndoEdit{}}, Outcome::done, "cmdx.undone"},
        {{A::PressEnter{}}, Outcome::done, "cmdx.sent"},
        {{A::InsertNewline{}}, Outcome::done, "cmdx.sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandRules::describe(c.action).toStdString());
        // Compares the characters, since comparing the two const char pointers would only compare
        // addresses.
        EXPECT_STREQ(CommandRules::lastInsertionKey(c.action, c.outcome), c.key);
    }
}

TEST(CommandRules, DescriptionNamesTheSettingsButNeverTheSpokenText)
{
    EXPECT_EQ(CommandRules::describe({A::SetMode{DictationMode::daily}}), "setMode(daily)");
    EXPECT_EQ(CommandRules::describe({A::SetPolish{true}}), "setPolish(on)");
    const QString replace =
        CommandRules::describe({A::ReplaceLast{QStringLiteral("secret words"), "ko"}});
    // The language code may appear, the replacement text may not.
    EXPECT_EQ(replace, "replaceLast(lang: ko)");
    EXPECT_FALSE(replace.contains("secret"));
}

} // namespace
