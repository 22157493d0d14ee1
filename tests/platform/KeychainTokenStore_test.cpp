// The keyring token store over a recording secret store: the item it names, the JSON it
// keeps, and what it does with an item that holds no token set.
#include "platform/KeychainTokenStore.h"

#include "core/account/Epoch2001.h"

#include "RecordingSecretStore.h"

#include <gtest/gtest.h>

namespace {

// The quarter second is exact in binary, so the time can be compared as JSON text and after a
// round trip without a tolerance. The empty last member gets no key in the JSON.
const AuthTokens tokens{QStringLiteral("acc"), QStringLiteral("ref"),
                        Epoch2001::fromSecondsSince2001(770000000.25), QStringLiteral("u1"),
                        std::nullopt};

} // namespace

TEST(KeychainTokenStore, ServicePerServerKind)
{
    // The two kinds of server have separate items, so saving for one cannot overwrite the tokens
    // of the other. Tokens are found again by these names, so a changed name would leave earlier
    // items unread.
    EXPECT_EQ(KeychainTokenStore::serviceFor(true), u"dev.ombrix.mac.auth");
    EXPECT_EQ(KeychainTokenStore::serviceFor(false), u"dev.ombrix.mac.auth.dev");
    EXPECT_EQ(KeychainTokenStore::tokensAccount, u"tokens");
}

TEST(KeychainTokenStore, KeepsTheCompactJsonInItsItem)
{
    auto secrets = std::make_shared<RecordingSecretStore>();
    KeychainTokenStore store(KeychainTokenStore::defaultService, QStringLiteral("tokens"), secrets);
    store.save(tokens);
    // Reads the raw item instead of calling load, so the stored text itself is fixed: keys in
    // alphabetical order and no spaces.
    EXPECT_EQ(
        secrets->item(QStringLiteral("dev.ombrix.mac.auth"), QStringLiteral("tokens")),
        R"({"accessExpiresAt":770000000.25,"accessToken":"acc","refreshToken":"ref","userId":"u1"})");
    EXPECT_EQ(store.load(), tokens);
    // Clearing removes the item; it does not leave an empty one behind.
    store.clear();
    EXPECT_EQ(secrets->item(QStringLiteral("dev.ombrix.mac.auth"), QStringLiteral("tokens")),
              std::nullopt);
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(KeychainTokenStore, AnItemThatIsNoTokenSetReadsAsNoneAndStays)
{
    // The last entry has all four keys but a string as its expiry time, so a check for the keys
    // alone would not be enough.
    const QByteArray items[] = {
        "",
        "{}",
        "[]",
        "not json",
        "\x00\xff\x10",
        R"({"accessToken":"a","refreshToken":"r","accessExpiresAt":"x","userId":"u"})"};
    for (const QByteArray& garbage : items) {
        auto secrets = std::make_shared<RecordingSecretStore>();
        secrets->put(QStringLiteral("s"), QStringLiteral("tokens"), garbage);
        KeychainTokenStore store(QStringLiteral("s"), QStringLiteral("tokens"), secrets);
        EXPECT_EQ(store.load(), std::nullopt) << garbage.toStdString();
        EXPECT_EQ(secrets->item(QStringLiteral("s"), QStringLiteral("tokens")), garbage);
        // Checked before the save below adds calls of its own. A single read shows that load
        // neither deletes nor rewrites what it cannot use.
        EXPECT_EQ(secrets->calls(), QStringList{QStringLiteral("read s/tokens")});
        // The next save replaces it.
        store.save(tokens);
        EXPECT_EQ(store.load(), tokens);
    }
}

TEST(KeychainTokenStore, WithoutAKeyringNothingIsReadOrKept)
{
    auto secrets = std::make_shared<RecordingSecretStore>();
    secrets->setAvailable(false);
    KeychainTokenStore store(QStringLiteral("s"), QStringLiteral("tokens"), secrets);
    // With the keyring unavailable, save and clear must still return without an exception, which
    // would fail the test.
    store.save(tokens);
    store.clear();
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(secrets->item(QStringLiteral("s"), QStringLiteral("tokens")), std::nullopt);
}
