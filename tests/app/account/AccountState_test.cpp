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
