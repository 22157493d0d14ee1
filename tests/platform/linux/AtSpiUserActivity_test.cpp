// services: x11 dbus atspi
// The user's activity as the accessibility bus shows it: a caret moved or a focus changed in
// another application counts, a caret move right after our own insertion does not.
#include "platform/linux/AtSpiUserActivity.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"

namespace {

struct Activity : ::testing::Test
{
    AtSpiUserActivity activity;
    TextFieldPeer peer;
    int signs = 0;
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_TRUE(peer.start());
        activity.start([this] { ++signs; });
        ASSERT_TRUE(activity.listening());
        ASSERT_TRUE(peer.set(QStringLiteral("line"), QStringLiteral("some words here")));
        ASSERT_TRUE(peer.focus(QStringLiteral("line")));
        // The registration reaches the peer's bridge at some point: a caret move shows when.
        ASSERT_TRUE(testenv::waitFor(
            [&] {
                peer.caret(QStringLiteral("line"), signs % 2 ? 1 : 2);
                return testenv::waitFor([&] { return signs > 0; }, 200);
            },
            5000));
        testenv::pumpFor(200);
        signs = 0;
    }
};

TEST_F(Activity, ACaretMoveOrAFocusChangeCounts)
{
    ASSERT_TRUE(peer.caret(QStringLiteral("line"), 4));
    EXPECT_TRUE(testenv::waitFor([&] { return signs > 0; }));
    signs = 0;
    ASSERT_TRUE(peer.focus(QStringLiteral("text")));
    EXPECT_TRUE(testenv::waitFor([&] { return signs > 0; }));
}

TEST_F(Activity, TheCaretMoveOfOurOwnInsertionDoesNotCount)
{
    activity.ownCaretMovesFor(1500);
    ASSERT_TRUE(peer.caret(QStringLiteral("line"), 5));
    testenv::pumpFor(400);
    EXPECT_EQ(signs, 0);
    // A focus change is never ours.
    ASSERT_TRUE(peer.focus(QStringLiteral("text")));
    EXPECT_TRUE(testenv::waitFor([&] { return signs > 0; }));
}

} // namespace
