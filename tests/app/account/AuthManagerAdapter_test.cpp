// The account port over the application's token manager: what the flow asks of the account,
// answered from the tokens the manager holds.
#include "app/account/AuthManagerAdapter.h"
#include "app/account/AuthSetup.h"

#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/KeychainTokenStore.h"

#include "AccountPeer.h"
#include "FutureWait.h"
#include "RecordingSecretStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QTemporaryDir configHome;
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

QByteArray storedTokens(const QString& refresh, const std::optional<QString>& email,
                        int expiresIn = 60)
{
    const AuthTokens t{QStringLiteral("access-old"), refresh,
                       QDateTime::currentDateTimeUtc().addSecs(expiresIn), QStringLiteral("user-1"),
                       email};
    return QJsonDocument(t.toJson()).toJson(QJsonDocument::Compact);
}

TEST(AuthManagerAdapter, AnswersFromTheManager)
{
    ASSERT_TRUE(configHomeSet);
    ASSERT_TRUE(DefaultsStore::standard().path().startsWith(configHome.path()));
    const auto secrets = std::make_shared<RecordingSecretStore>();
    AccountPeer peer;
    ASSERT_TRUE(peer.listen());
    ASSERT_FALSE(DefaultsStore::standard().setValue(QString::fromLatin1(Settings::serverURL.name),
                                                    peer.dictationUrl().toString()));
    const QString service = KeychainTokenStore::customServerService;
    const QString account = KeychainTokenStore::tokensAccount;

    EXPECT_EQ(
        testenv::resultOf(AuthManagerAdapter(makeAuthManager(false, secrets)).signedInEmail()),
        std::optional<std::optional<QString>>(std::in_place, std::nullopt));

    secrets->put(service, account, storedTokens(QStringLiteral("refresh-old"), std::nullopt, 3600));
    AuthManagerAdapter noEmail(makeAuthManager(false, secrets));
    EXPECT_EQ(testenv::resultOf(noEmail.signedInEmail()),
              std::optional<std::optional<QString>>(QString()));
    EXPECT_EQ(testenv::resultOf(noEmail.validAccessToken()),
              std::optional<std::optional<QString>>(QStringLiteral("access-old")));

    // A refused refresh signs out; the adapter reports nothing of it but the state after.
    secrets->put(service, account,
                 storedTokens(QStringLiteral("refresh-old"), QStringLiteral("ann@example.com")));
    AuthManagerAdapter adapter(makeAuthManager(false, secrets));
    EXPECT_EQ(testenv::resultOf(adapter.signedInEmail()),
              std::optional<std::optional<QString>>(QStringLiteral("ann@example.com")));
    EXPECT_TRUE(testenv::finishes(adapter.refresh()));
    EXPECT_EQ(peer.requests("POST", "/auth/refresh").size(), 1);
    EXPECT_EQ(testenv::resultOf(adapter.signedInEmail()),
              std::optional<std::optional<QString>>(std::in_place, std::nullopt));
    EXPECT_EQ(secrets->item(service, account), std::nullopt);
}

} // namespace
