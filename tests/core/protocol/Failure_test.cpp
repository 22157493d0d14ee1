// Failure kinds: raw texts, the gateway and session mappings, quietness, and the raw
// fallback of a final result.
#include "core/protocol/DictationSession.h"
#include "core/protocol/Failure.h"
#include "core/protocol/Protocol.h"

#include <gtest/gtest.h>

namespace {

// The table pins the order of allFailures() as well as the texts, so adding, removing or moving a
// failure means editing it in the same place here.
TEST(Failure, RawTextsInDeclarationOrder)
{
    const char* const raws[] = {"offline", "unreachable", "dropped",        "failed",
                                "empty",   "outdated",    "signIn",         "signInExpired",
                                "micOff",  "micAskAgain", "micUnavailable", "secureInput",
                                "axOff",   "loginFailed", "deleteFailed"};
    // This must be an ASSERT, because the loop indexes allFailures() by the table's length and
    // would run past the end of a shorter list.
    ASSERT_EQ(allFailures().size(), std::size(raws));
    for (size_t i = 0; i < std::size(raws); ++i) {
        EXPECT_EQ(toRaw(allFailures()[i]), QLatin1String(raws[i]));
        EXPECT_EQ(fromRaw<Failure>(QString::fromLatin1(raws[i])), allFailures()[i]);
    }
    // Lookup is exact: "signIn" is in the table, yet the same letters in another case give no
    // value.
    EXPECT_EQ(fromRaw<Failure>(u"signin"), std::nullopt);
    EXPECT_EQ(fromRaw<Failure>(u"SignIn"), std::nullopt);
    EXPECT_EQ(fromRaw<Failure>(u""), std::nullopt);
}

TEST(Failure, ServerCodes)
{
    // Codes are matched whole and by case. Only three have their own failure; "empty " with its
    // trailing space falls through to failed, just like the unlisted "rate_limited".
    const struct
    {
        const char* code;
        Failure failure;
    } cases[] = {
        {"empty", Failure::empty},
        {"unauthorized", Failure::signIn},
        {"bad_request", Failure::outdated},
        {"Empty", Failure::failed},
        {"EMPTY", Failure::failed},
        {"empty ", Failure::failed},
        {"", Failure::failed},
        {"rate_limited", Failure::failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureFromServerCode(QString::fromLatin1(c.code)), c.failure) << c.code;
    }
}

TEST(Failure, SessionEnds)
{
    // errors and online run in parallel, so online[i] is the answer for errors[i] when the second
    // argument is true. With false, offline wins whatever the error was.
    const DictationError errors[] = {DictationError::connectFailed(QStringLiteral("timeout")),
                                     DictationError::connectionLost(QStringLiteral("broken pipe")),
                                     DictationError::closedWithoutResult()};
    const Failure online[] = {Failure::unreachable, Failure::dropped, Failure::failed};
    for (size_t i = 0; i < std::size(errors); ++i) {
        EXPECT_EQ(failureFromSession(errors[i], false), Failure::offline) << i;
        EXPECT_EQ(failureFromSession(errors[i], true), online[i]) << i;
    }
}

TEST(Failure, OnlyEmptyIsQuiet)
{
    for (Failure f : allFailures()) {
        EXPECT_EQ(isQuiet(f), f == Failure::empty) << toRaw(f).toStdString();
    }
}

TEST(FinalResult, InsertedRaw)
{
    const struct
    {
        const char* reason;
        bool raw;
    } cases[] = {{"timeout", true}, {"error", true},  {"guard", true},   {"polished", false},
                 {"", false},       {"Guard", false}, {"guard ", false}, {"timeouts", false}};
    for (const auto& c : cases) {
        // Only reason is set, so the answer must come from that text alone. It is compared whole:
        // "timeouts" does not count as "timeout".
        FinalResult result;
        result.reason = QString::fromLatin1(c.reason);
        EXPECT_EQ(result.insertedRaw(), c.raw) << c.reason;
    }
}

} // namespace
