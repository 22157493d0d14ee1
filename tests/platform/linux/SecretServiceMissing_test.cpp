// Without any session bus there is no secret service: the store answers at once with
// nothing, writes nothing anywhere, and never falls back to a file.
#include "platform/KeychainTokenStore.h"
#include "platform/linux/SecretServiceStore.h"

#include "core/account/Epoch2001.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(SecretServiceMissing, LoadsNothingAndSavesNothing)
{
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DISPLAY")); // no bus can be launched for us
    auto secrets = std::make_shared<SecretServiceStore>();
    KeychainTokenStore store(KeychainTokenStore::defaultService, KeychainTokenStore::tokensAccount,
                             secrets);
    const AuthTokens tokens{QStringLiteral("access-x"), QStringLiteral("refresh-x"),
                            Epoch2001::fromSecondsSince2001(1), QStringLiteral("u"), std::nullopt};
    QElapsedTimer clock;
    clock.start();
    store.save(tokens);
    EXPECT_EQ(store.load(), std::nullopt);
    store.clear();
    EXPECT_FALSE(secrets->write(QStringLiteral("s"), QStringLiteral("a"), "data"));
    EXPECT_EQ(secrets->read(QStringLiteral("s"), QStringLiteral("a")), std::nullopt);
    EXPECT_LT(clock.elapsed(), 10000);

    const QString root = qEnvironmentVariable("OMBRIX_TEST_ROOT");
    ASSERT_FALSE(root.isEmpty());
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains("refresh-x")) << f.fileName().toStdString();
        }
    }
}
