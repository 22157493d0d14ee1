// The account line of the tray menu.
#include "app/account/AccountState.h"
#include "app/shell/StringsBundle.h"

#include <gtest/gtest.h>

TEST(AccountState, DisplayNameHidesWhatIsNoAddressToShow)
{
    struct Case
    {
        std::optional<QString> email;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("ana@example.com"), QStringLiteral("ana@example.com")},
        {QStringLiteral("x1y2@PrivateRelay.AppleID.com"), localized("account.appleRelay")},
        {QString(), localized("account.signedIn")},
        {std::nullopt, localized("account.signedIn")},
    };
    for (const Case& c : cases) {
        AccountState state;
        state.setSignedInEmail(c.email);
        EXPECT_EQ(state.displayName(), c.shown) << c.email.value_or("none").toStdString();
        EXPECT_EQ(state.signedIn(), c.email.has_value());
    }
    EXPECT_NE(localized("account.signedIn"), "account.signedIn"); // the table has the key
}

TEST(AccountState, EverySignOutDropsTheUsageFigures)
{
    const UsageStats figures{{60, 1}, {600, 9}};
    AccountState state;
    state.setSignedInEmail(QStringLiteral("ana@example.com"));
    state.setStats(figures);
    state.setTypedChars(42);

    // The dictation road copies the manager's set after each token fetch: the same account
    // keeps its figures.
    state.setSignedInEmail(QStringLiteral("ana@example.com"));
    EXPECT_EQ(state.stats(), std::optional(figures));
    EXPECT_EQ(state.signOuts(), 0u);

    // The manager dropped a refused refresh token; its copy is the only sign-out the state
    // hears of, and the next account must not see these figures.
    int changes = 0;
    QObject::connect(&state, &AccountState::changed, [&] { ++changes; });
    state.setSignedInEmail(std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.stats(), std::nullopt);
    EXPECT_EQ(state.typedChars(), 0);
    EXPECT_EQ(state.signOuts(), 1u);

    state.setSignedInEmail(QStringLiteral("ben@example.com"));
    EXPECT_EQ(state.stats(), std::nullopt);
    EXPECT_EQ(state.signOuts(), 1u);
}
