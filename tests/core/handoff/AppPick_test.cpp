/*
 * Checks how a spoken name picks an app from candidates that pair an item with its names. The name
 * is trimmed, compared without case and stripped of an .app suffix; an exact match is tried first,
 * and substrings count only when there is none. Equal items count once: one item is found, several
 * are ambiguous and listed in candidate order, none is notFound.
 */
#include "core/handoff/AppPick.h"

#include <gtest/gtest.h>

namespace {

using Handoff::AppCandidate;
using Handoff::pickApp;
using Pick = Handoff::AppPick<QString>;
using Kind = Pick::Kind;

std::vector<AppCandidate<QString>> apps(std::initializer_list<AppCandidate<QString>> list)
{
    return list;
}

TEST(AppPick, ExactNameIgnoresCaseBlanksAndAppSuffix)
{
    const auto candidates = apps(
        {{"term", {"Terminal", "org.gnome.Terminal"}}, {"files", {"Files", "org.gnome.Nautilus"}}});
    for (const char* spoken :
         {"terminal", "  TERMINAL\n", "Terminal.app", "terminal.APP", "org.gnome.terminal"})
        EXPECT_EQ(pickApp(spoken, candidates), (Pick{Kind::found, {"term"}})) << spoken;
    // What remains after ".app" is not trimmed again.
    EXPECT_EQ(pickApp("terminal .app", candidates).kind, Kind::notFound);
}

TEST(AppPick, ExactMatchWinsOverSubstrings)
{
    const auto candidates = apps(
        {{"code-insiders", {"Code Insiders"}}, {"code", {"Code"}}, {"vscodium", {"VSCodium"}}});
    // "code" is also part of "Code Insiders", but the exact match settles it before substrings are
    // looked at.
    EXPECT_EQ(pickApp("code", candidates), (Pick{Kind::found, {"code"}}));
    EXPECT_EQ(pickApp("insiders", candidates), (Pick{Kind::found, {"code-insiders"}}));
}

TEST(AppPick, SeveralSubstringMatchesAreAmbiguousInCandidateOrder)
{
    const auto candidates =
        apps({{"b", {"Text Editor"}}, {"c", {"Calculator"}}, {"a", {"Hex Editor"}}});
    EXPECT_EQ(pickApp("editor", candidates), (Pick{Kind::ambiguous, {"b", "a"}}));
}

TEST(AppPick, SameItemTwiceCountsOnce)
{
    const auto candidates = apps({{"x", {"XTerm"}}, {"x", {"xterm"}}, {"y", {"Tilix"}}});
    EXPECT_EQ(pickApp("xterm", candidates), (Pick{Kind::found, {"x"}}));
    // Two exact matches of different items are ambiguous, not resolved by substrings.
    const auto twins = apps({{"a", {"Notes"}}, {"b", {"notes"}}, {"c", {"Notes Pro"}}});
    EXPECT_EQ(pickApp("notes", twins), (Pick{Kind::ambiguous, {"a", "b"}}));
}

TEST(AppPick, BlankOrUnknownNameFindsNothing)
{
    // A blank name would equal the empty name of e and be a substring of "Anything", so it has to
    // be refused before any comparison. ".app" becomes blank once its suffix is gone.
    const auto candidates = apps({{"a", {"Anything"}}, {"e", {""}}});
    for (const char* spoken : {"", "  \t\n", ".app", "zzz"})
        EXPECT_EQ(pickApp(spoken, candidates).kind, Kind::notFound) << spoken;
}

} // namespace
