// The application's token manager follows the server setting: its keyring item is the
// default server's or the custom one's, chosen at creation, and every request derives the
// API base from the setting in effect then, within the origin of the server at creation.
#include "app/account/AuthSetup.h"

#include "core/account/Epoch2001.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/KeychainTokenStore.h"

#include "AccountPeer.h"
#include "FutureWait.h"
#include "RecordingSecretStore.h"

#include <QDir>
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

void setServer(const std::optional<QUrl>& url)
{
    const QString key = QString::fromLatin1(Settings::serverURL.name);
    if (url)
        ASSERT_FALSE(DefaultsStore::standard().setValue(key, url->toString()));
    else
        ASSERT_FALSE(DefaultsStore::standard().remove(key));
}

QByteArray storedTokens(const QString& refresh, const std::optional<QString>& email = std::nullopt,
                        int expiresIn = 60)
{
    const AuthTokens t{QStringLiteral("access-old"), refresh,
                       QDateTime::currentDateTimeUtc().addSecs(expiresIn), QStringLiteral("user-1"),
                       email};
    return QJsonDocument(t.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

class AuthSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHomeSet);
        ASSERT_TRUE(DefaultsStore::standard().path().startsWith(configHome.path()));
        setServer(std::nullopt);
    }
    void TearDown() override { setServer(std::nullopt); }
    std::shared_ptr<RecordingSecretStore> secrets = std::make_shared<RecordingSecretStore>();
};

TEST_F(AuthSetupTest, TheDefaultServersItemUnlessACustomServerIsSet)
{
    ASSERT_TRUE(Settings::usesDefaultServer());
    EXPECT_EQ(accountAPIBase(), AuthAPI::baseURL(Settings::defaultServerURL()));
    testenv::finishes(makeAuthManager(true, secrets)->tokens());

    AccountPeer peer;
    ASSERT_TRUE(peer.listen());
    setServer(peer.dictationUrl());
    EXPECT_EQ(accountAPIBase(), std::nullopt); // not the server the manager was made for
    testenv::finishes(makeAuthManager(false, secrets)->tokens());
    EXPECT_EQ(accountAPIBase(), peer.baseUrl()); // as at the next launch

    // Each read at creation, and again by tokens() since nothing was found.
    EXPECT_EQ(secrets->calls(),
              (QStringList{QStringLiteral("read dev.ombrix.mac.auth/tokens"),
                           QStringLiteral("read dev.ombrix.mac.auth/tokens"),
                           QStringLiteral("read dev.ombrix.mac.auth.dev/tokens"),
                           QStringLiteral("read dev.ombrix.mac.auth.dev/tokens")}));
}

TEST_F(AuthSetupTest, TokensGoOnlyToTheOriginOfLaunch)
{
    AccountPeer first, second;
    ASSERT_TRUE(first.listen() && second.listen());
    setServer(first.dictationUrl());
    secrets->put(KeychainTokenStore::customServerService, KeychainTokenStore::tokensAccount,
                 storedTokens(QStringLiteral("refresh-old")));
    first.addRefreshToken(QStringLiteral("refresh-old"));
    second.addRefreshToken(QStringLiteral("refresh-old"));

    auto auth = makeAuthManager(false, secrets);
    EXPECT_EQ(testenv::resultOf(auth->validAccessToken()),
              std::optional<QString>(QStringLiteral("access-1")));

    // Another server set meanwhile (another port of this machine is another origin): no
    // request, of the manager or of anyone asking for the base, reaches it.
    EXPECT_FALSE(serverChangedSinceLaunch());
    setServer(second.dictationUrl());
    EXPECT_EQ(accountAPIBase(), std::nullopt);
    EXPECT_TRUE(serverChangedSinceLaunch()); // a sign-in is refused before the browser
    const auto refreshed = testenv::resultOf(auth->refresh());
    ASSERT_TRUE(refreshed);
    EXPECT_TRUE(std::holds_alternative<AccountError>(*refreshed));
    EXPECT_TRUE(second.requests().isEmpty());

    // Another path on the server of the launch is followed at once.
    QUrl samePlace = first.dictationUrl();
    samePlace.setPath(QStringLiteral("/v2/dictate"));
    setServer(samePlace);
    EXPECT_EQ(accountAPIBase(), first.baseUrl());
    EXPECT_FALSE(serverChangedSinceLaunch());
    EXPECT_TRUE(testenv::finishes(auth->refresh()));
    EXPECT_EQ(first.requests("POST", "/auth/refresh").size(), 2);
}
