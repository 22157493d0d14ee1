// services: dbus keyring
// The token store through QtKeychain on a real, private gnome-keyring: round trips, item
// isolation, garbage left in place, and the item really living in the Secret Service.
#include "platform/KeychainTokenStore.h"
#include "platform/linux/SecretServiceStore.h"

#include "core/account/Epoch2001.h"

#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Saves, loads and clears tokens through KeychainTokenStore on top of SecretServiceStore, with a
// real keyring behind them. The fixture builds a new SecretServiceStore for each test, but the
// items live in the keyring and outlast it, so the tests remove what they wrote before they end.
// The two token sets share only the user id, so a load that returns the wrong set is noticed.
const AuthTokens withEmail{QStringLiteral("access-Ω"), QStringLiteral("refresh-1"),
                           Epoch2001::fromSecondsSince2001(770000000.125), QStringLiteral("user-1"),
                           QStringLiteral("ann@example.com")};
// The fractions .5 here and .125 above are exact in binary floating point, so the time itself
// brings no rounding into the equality checks.
const AuthTokens withoutEmail{QStringLiteral("access-2"), QStringLiteral("refresh-2"),
                              Epoch2001::fromSecondsSince2001(770003600.5),
                              QStringLiteral("user-1"), std::nullopt};

// What the Secret Service itself holds under QtKeychain's attributes for the item.
QString secretToolLookup(const QString& service, const QString& account)
{
    QProcess p;
    // The item is looked up by its "server" and "user" attributes, and secret-tool prints the
    // secret to standard output. An item that is not found leaves the result empty.
    p.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                            service, QStringLiteral("user"), account});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class SecretServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { OMBRIX_REQUIRE_SERVICE("keyring"); }
    std::shared_ptr<SecretServiceStore> secrets = std::make_shared<SecretServiceStore>();
};

TEST_F(SecretServiceTest, SaveLoadClear)
{
    KeychainTokenStore store(KeychainTokenStore::defaultService, KeychainTokenStore::tokensAccount,
                             secrets);
    store.clear(); // nothing there: no error
    EXPECT_EQ(store.load(), std::nullopt);

    store.save(withEmail);
    EXPECT_EQ(store.load(), withEmail);
    // A second save replaces the data of the same item.
    store.save(withoutEmail);
    EXPECT_EQ(store.load(), withoutEmail);
    // Loads through a new store and a new SecretServiceStore, so the tokens must come from the
    // keyring and not from memory held by the first pair.
    EXPECT_EQ(KeychainTokenStore(KeychainTokenStore::defaultService,
                                 KeychainTokenStore::tokensAccount,
                                 std::make_shared<SecretServiceStore>())
                  .load(),
              withoutEmail);

    store.clear();
    EXPECT_EQ(store.load(), std::nullopt);
    store.clear();
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST_F(SecretServiceTest, TheItemLivesInTheSecretServiceNotInAFile)
{
    KeychainTokenStore store(KeychainTokenStore::defaultService, KeychainTokenStore::tokensAccount,
                             secrets);
    store.save(withoutEmail);
    // Confirms that the save took effect; otherwise the file search below would pass simply
    // because nothing had been written.
    ASSERT_EQ(store.load(), withoutEmail);
    // The secret service answers for the item (QtKeychain may hold binary data encoded).
    EXPECT_FALSE(
        secretToolLookup(KeychainTokenStore::defaultService, KeychainTokenStore::tokensAccount)
            .isEmpty());
    // No file outside the keyring's own folder carries the token.
    const QString root = qEnvironmentVariable("OMBRIX_TEST_ROOT");
    ASSERT_FALSE(root.isEmpty());
    // Hidden entries are included because applications commonly keep their data in dot folders.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(u"/keyrings/"))
            continue;
        QFile f(path);
        // Files above 1 MiB (1 << 20 is 1048576 bytes) and files that cannot be opened are left
        // out of the search.
        if (f.size() > (1 << 20) || !f.open(QIODevice::ReadOnly))
            continue;
        EXPECT_FALSE(f.readAll().contains("refresh-2")) << path.toStdString();
    }
    store.clear();
}

TEST_F(SecretServiceTest, ServicesDoNotSeeEachOthersItem)
{
    // Both stores use the same account and the same backend, so only the service name keeps their
    // items apart.
    KeychainTokenStore main(KeychainTokenStore::serviceFor(true), KeychainTokenStore::tokensAccount,
                            secrets);
    KeychainTokenStore custom(KeychainTokenStore::serviceFor(false),
                              KeychainTokenStore::tokensAccount, secrets);
    main.save(withEmail);
    EXPECT_EQ(custom.load(), std::nullopt);
    custom.save(withoutEmail);
    // Read after the other store has saved, which shows that the second save did not overwrite the
    // first item.
    EXPECT_EQ(main.load(), withEmail);
    EXPECT_EQ(custom.load(), withoutEmail);
    main.clear();
    EXPECT_EQ(main.load(), std::nullopt);
    EXPECT_EQ(custom.load(), withoutEmail);
    custom.clear();
}

TEST_F(SecretServiceTest, GarbageInTheItemReadsAsNoneAndIsLeft)
{
    const QString service = QStringLiteral("dev.ombrix.mac.auth.garbage-test");
    // The first value is valid JSON without any token fields, the second is not JSON at all. Its
    // length of 14 covers 13 characters and the literal's closing zero byte, so that byte has to
    // survive the round trip too.
    for (const QByteArray& garbage : {QByteArray("{}"), QByteArray("\x01\x02 not json \xff", 14)}) {
        // Written straight through the backend, since the token store itself only saves
        // AuthTokens.
        ASSERT_TRUE(secrets->write(service, KeychainTokenStore::tokensAccount, garbage));
        KeychainTokenStore store(service, KeychainTokenStore::tokensAccount, secrets);
        EXPECT_EQ(store.load(), std::nullopt);
        // A failed load must neither delete nor rewrite the item, so the same bytes are still
        // there.
        EXPECT_EQ(secrets->read(service, KeychainTokenStore::tokensAccount), garbage);
    }
    // One removal is enough: both rounds wrote to the same service and account, the second
    // replacing the first.
    EXPECT_TRUE(secrets->remove(service, KeychainTokenStore::tokensAccount));
}
