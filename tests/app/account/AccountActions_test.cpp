// The account actions against the loopback account peer through the real token manager:
// the browser sign-in with its one accepted callback, the failures and the cancellation,
// sign-out (also offline), account deletion and the usage figures.
#include "app/account/AccountActions.h"
#include "app/account/AuthSetup.h"
#include "app/shell/StringsBundle.h"
#include "core/account/AuthManager.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/KeychainTokenStore.h"

#include "AccountPeer.h"
#include "FutureWait.h"
#include "RecordingAnnouncer.h"
#include "RecordingSecretStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

QTemporaryDir configHome;
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

void setServer(const QString& url)
{
    ASSERT_FALSE(
        DefaultsStore::standard().setValue(QString::fromLatin1(Settings::serverURL.name), url));
}

using Phase = AccountState::Phase;

struct AccountActionsTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(configHomeSet);
        ASSERT_TRUE(peer.listen());
        setServer(peer.dictationUrl().toString());
    }
    void TearDown() override
    {
        DefaultsStore::standard().remove(QString::fromLatin1(Settings::serverURL.name));
        DefaultsStore::standard().remove(QStringLiteral("usage.typedChars"));
    }

    // The actions over a manager whose store holds `initial`, or over the keyring store given.
    void make(std::optional<AuthTokens> initial = std::nullopt,
              std::shared_ptr<TokenStore> keyring = nullptr)
    {
        store = std::make_shared<MemoryTokenStore>(initial);
        manager = std::make_unique<AuthManager>(
            accountAPIBase, keyring ? keyring : std::shared_ptr<TokenStore>(store),
            std::make_unique<NetworkAccessTransport>());
        actions = std::make_unique<AccountActions>(AccountActions::Services{
            .state = state,
            .manager = *manager,
            .webLogin = webLogin,
            .announcer = announcer,
            .confirmDeletion =
                [this](const auto& answer) {
                    questions << answer;
                    if (!holdQuestions)
                        answer(confirm);
                },
            .recordFailure = [this](const QString& detail) { details << detail; },
            .tokensChanged = [this] { ++iconUpdates; },
            .signedIn = [this] { ++signIns; },
            .deviceName = [] { return std::optional<QString>(QStringLiteral("desk")); },
            .serverChanged = [this] { return serverChanged; },
        });
        actions->install();
        if (initial)
            state.setSignedInEmail(initial->email.value_or(QString()));
    }

    // Signed in as ana@example.com with tokens the peer honours.
    void makeSignedIn()
    {
        peer.addAccessToken(QStringLiteral("access-0"), QStringLiteral("user-0"));
        peer.addRefreshToken(QStringLiteral("refresh-0"), QStringLiteral("user-0"),
                             QStringLiteral("ana@example.com"));
        make(AuthTokens{QStringLiteral("access-0"), QStringLiteral("refresh-0"),
                        QDateTime::currentDateTimeUtc().addSecs(3600), QStringLiteral("user-0"),
                        QStringLiteral("ana@example.com")});
    }

    // Starts a sign-in and has the service issue a code for its challenge, as the browser's
    // visit of the start page would.
    QString startSignIn(AuthProvider provider = AuthProvider::google)
    {
        state.signIn(provider);
        if (opened.isEmpty())
            return {};
        const QUrlQuery query(opened.last());
        const QString code = QStringLiteral("code-%1").arg(opened.size());
        peer.addCode(code, query.queryItemValue(QStringLiteral("code_challenge")));
        return code;
    }

    AccountPeer peer;
    AccountState state;
    QList<QUrl> opened;
    bool browserOpens = true;
    WebLogin webLogin{[this](const QUrl& url) {
        opened << url;
        return browserOpens;
    }};
    RecordingAnnouncer announcer;
    bool confirm = true;
    bool holdQuestions = false; // the questions stay open until the test answers them
    QList<AccountActions::Services::Answer> questions;
    bool serverChanged = false;
    QStringList details;
    int iconUpdates = 0;
    int signIns = 0;
    std::shared_ptr<MemoryTokenStore> store;
    std::unique_ptr<AuthManager> manager;
    std::unique_ptr<AccountActions> actions;
};

TEST_F(AccountActionsTest, SignInTakesTheOneCallbackItWaitsFor)
{
    make();
    state.setError(QStringLiteral("earlier failure"));
    const QString code = startSignIn(AuthProvider::apple);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), "/auth/web/start");
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("provider"), "apple");
    EXPECT_EQ(state.phase(), Phase::browser);
    EXPECT_EQ(state.error(), std::nullopt); // cleared as the sign-in began

    // A second request while the browser is open changes nothing.
    state.signIn(AuthProvider::google);
    EXPECT_EQ(opened.size(), 1);

    ASSERT_TRUE(webLogin.accept("parlora://auth?code=" + code));
    EXPECT_EQ(state.phase(), Phase::exchanging);
    ASSERT_TRUE(testenv::waitFor([&] { return state.phase() == Phase::idle; }));
    EXPECT_EQ(state.signedInEmail(), std::optional<QString>("user@example.com"));
    EXPECT_EQ(state.error(), std::nullopt);
    EXPECT_EQ(signIns, 1);
    EXPECT_GE(iconUpdates, 1);
    ASSERT_TRUE(store->load().has_value());
    EXPECT_EQ(store->load()->email, std::optional<QString>("user@example.com"));
    // The verifier went with the code (the peer checked it against the challenge).
    const QJsonObject body = peer.requests("POST", "/auth/exchange").value(0).json();
    EXPECT_EQ(body.value("deviceName").toString(), "desk");
    EXPECT_FALSE(body.value("codeVerifier").toString().isEmpty());

    // The same link again, or any other, finds no sign-in waiting.
    EXPECT_FALSE(webLogin.accept("parlora://auth?code=" + code));
    EXPECT_FALSE(webLogin.accept("parlora://auth?code=other"));
    testenv::pumpFor(100);
    EXPECT_EQ(peer.requests("POST", "/auth/exchange").size(), 1);
    EXPECT_TRUE(details.isEmpty());
}

TEST_F(AccountActionsTest, ASignInTheKeyringDidNotKeepIsMarkedUntilSignOut)
{
    auto secrets = std::make_shared<RecordingSecretStore>();
    secrets->setAvailable(false); // "keyring write failed"
    make(std::nullopt,
         std::make_shared<KeychainTokenStore>(KeychainTokenStore::customServerService,
                                              KeychainTokenStore::tokensAccount, secrets));
    ASSERT_TRUE(webLogin.accept("parlora://auth?code=" + startSignIn()));
    ASSERT_TRUE(testenv::waitFor([&] { return state.signedIn() && state.tokensUnsaved(); }));
    EXPECT_TRUE(secrets->calls().contains("write dev.ombrix.mac.auth.dev/tokens"));

    state.signOut();
    EXPECT_FALSE(state.tokensUnsaved());
    testenv::pumpFor(100); // the manager's own word on the sign-out agrees
    EXPECT_FALSE(state.tokensUnsaved());

    // A keyring that keeps the next sign-in leaves no mark.
    secrets->setAvailable(true);
    ASSERT_TRUE(webLogin.accept("parlora://auth?code=" + startSignIn()));
    ASSERT_TRUE(testenv::waitFor([&] { return state.signedIn(); }));
    testenv::pumpFor(100);
    EXPECT_FALSE(state.tokensUnsaved());
    EXPECT_TRUE(
        secrets->item(KeychainTokenStore::customServerService, KeychainTokenStore::tokensAccount));
}

TEST_F(AccountActionsTest, ACallbackWithNoSignInWaitingIsDropped)
{
    make();
    peer.addCode(QStringLiteral("planted"));
    EXPECT_FALSE(webLogin.accept("parlora://auth?code=planted"));
    testenv::pumpFor(100);
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_FALSE(state.signedIn());
    EXPECT_EQ(state.phase(), Phase::idle);
}

TEST_F(AccountActionsTest, CancelAndFailuresEndTheSignIn)
{
    struct Case
    {
        const char* what;
        std::function<void(AccountActionsTest&)> act;
        QString detail; // empty: silent, no error shown
    };
    const Case cases[] = {
        {"cancel button", [](AccountActionsTest& t) { t.state.cancelSignIn(); }, {}},
        {"cancelled in the browser",
         [](AccountActionsTest& t) { t.webLogin.accept("parlora://auth?error=cancelled"); },
         {}},
        {"refused in the browser",
         [](AccountActionsTest& t) { t.webLogin.accept("parlora://auth?error=denied"); },
         "loginFailed — callback: denied"},
        {"no code", [](AccountActionsTest& t) { t.webLogin.accept("parlora://auth?code="); },
         "loginFailed — callback: failed"},
        {"code the service rejects",
         [](AccountActionsTest& t) { t.webLogin.accept("parlora://auth?code=unknown"); },
         "loginFailed — exchange: HTTP 400 invalid_grant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        details.clear();
        announcer.posted.clear();
        state.setError(std::nullopt);
        make();
        startSignIn();
        c.act(*this);
        ASSERT_TRUE(testenv::waitFor([&] { return state.phase() == Phase::idle; }));
        EXPECT_FALSE(state.signedIn());
        EXPECT_FALSE(webLogin.isOpen());
        if (c.detail.isEmpty()) {
            EXPECT_EQ(state.error(), std::nullopt);
            EXPECT_TRUE(details.isEmpty());
            EXPECT_TRUE(announcer.posted.isEmpty());
        } else {
            EXPECT_EQ(state.error(), localized("fail.loginFailed"));
            EXPECT_EQ(details, QStringList{c.detail});
            EXPECT_EQ(announcer.posted, QStringList{localized("fail.loginFailed")});
        }
    }
}

TEST_F(AccountActionsTest, ABrowserThatCannotOpenFailsTheSignIn)
{
    make();
    browserOpens = false;
    state.signIn(AuthProvider::google);
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_FALSE(webLogin.isOpen());
    EXPECT_EQ(details, QStringList{"loginFailed — web login: invalid response"});
}

TEST_F(AccountActionsTest, NoApiBaseOpensNothingAndKeepsThePasswordOutOfTheDetail)
{
    setServer(QStringLiteral("https://ana:secret@example.com/v1/dictate"));
    make();
    state.signIn(AuthProvider::google);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_EQ(state.error(), localized("fail.loginFailed"));
    EXPECT_EQ(details, QStringList{"loginFailed — no API base for https://example.com/v1/dictate"});
}

TEST_F(AccountActionsTest, AServerChangedSinceLaunchIsRefusedBeforeTheBrowser)
{
    make();
    serverChanged = true;
    state.setNotice(QStringLiteral("earlier notice"));
    state.signIn(AuthProvider::google);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(webLogin.isOpen());
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_EQ(state.notice(), std::nullopt);
    const QString text = localized("fail.restartToSignIn");
    EXPECT_NE(text, localized("fail.loginFailed"));
    EXPECT_EQ(state.error(), text);
    EXPECT_EQ(announcer.posted, QStringList{text});
    EXPECT_EQ(details, QStringList{"loginFailed — the server changed since launch: " +
                                   peer.dictationUrl().toString()});

    // Back on the server of the launch, the sign-in goes ahead.
    serverChanged = false;
    startSignIn();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(state.error(), std::nullopt);
}

TEST_F(AccountActionsTest, SignOutClearsTokensAndFiguresEvenOffline)
{
    makeSignedIn();
    peer.setStats(QJsonObject{{"week", QJsonObject{{"seconds", 120}, {"count", 3}}},
                              {"month", QJsonObject{{"seconds", 600}, {"count", 9}}}});
    state.loadUsage();
    ASSERT_TRUE(testenv::waitFor([&] { return state.stats().has_value(); }));

    setServer(QStringLiteral("ws://127.0.0.1:1/v1/dictate")); // nothing listens there
    state.setError(QStringLiteral("old"));
    state.signOut();
    EXPECT_FALSE(state.signedIn());
    EXPECT_EQ(state.stats(), std::nullopt);
    EXPECT_EQ(state.error(), std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return !store->load().has_value(); }));
    EXPECT_EQ(testenv::resultOf(manager->tokens()),
              std::optional<std::optional<AuthTokens>>(std::optional<AuthTokens>()));
    EXPECT_TRUE(details.isEmpty());
}

TEST_F(AccountActionsTest, AUsageAnswerStartedBeforeSignOutIsIgnored)
{
    makeSignedIn();
    peer.setStats(QJsonObject{{"week", QJsonObject{{"seconds", 120}, {"count", 3}}},
                              {"month", QJsonObject{{"seconds", 600}, {"count", 9}}}});
    peer.script(
        "GET", "/me",
        AccountPeer::Reply::json(
            200, QJsonObject{{"stats",
                              QJsonObject{{"week", QJsonObject{{"seconds", 60}, {"count", 1}}},
                                          {"month", QJsonObject{{"seconds", 60}, {"count", 1}}}}}})
            .held());
    state.loadUsage();
    ASSERT_TRUE(peer.waitForRequests(1));
    state.signOut();
    peer.release();
    testenv::pumpFor(300);
    EXPECT_EQ(state.stats(), std::nullopt);
}

TEST_F(AccountActionsTest, UsageLoadsTheFiguresAndThisMonthsCharacters)
{
    makeSignedIn();
    TypedCharsLog::record(QStringLiteral("안녕하세요"), QDateTime::currentDateTime());
    peer.setStats(QJsonObject{{"week", QJsonObject{{"seconds", 754.5}, {"count", 31}}},
                              {"month", QJsonObject{{"seconds", 4210}, {"count", 160}}}});
    state.loadUsage();
    EXPECT_EQ(state.typedChars(), 5); // at once, before the request
    ASSERT_TRUE(testenv::waitFor([&] { return state.stats().has_value(); }));
    EXPECT_EQ(state.stats()->week, (UsageStats::Period{754.5, 31}));
    EXPECT_EQ(state.stats()->month.count, 160);

    // A failed request removes the figures shown before; the local count stays.
    peer.script("GET", "/me", AccountPeer::Reply::error(500, QStringLiteral("down")));
    state.loadUsage();
    ASSERT_TRUE(testenv::waitFor([&] { return !state.stats().has_value(); }));
    EXPECT_EQ(state.typedChars(), 5);
}

TEST_F(AccountActionsTest, DeletionAsksThenDeletesWithOneRefreshAfterA401)
{
    makeSignedIn();
    state.setError(QStringLiteral("old"));
    confirm = false;
    state.deleteAccount();
    testenv::pumpFor(100);
    EXPECT_TRUE(peer.requests().isEmpty());
    EXPECT_EQ(state.error(), std::optional<QString>("old")); // a dismissed question keeps it

    confirm = true;
    peer.script("DELETE", "/me", AccountPeer::Reply::error(401, QStringLiteral("expired")));
    state.deleteAccount();
    EXPECT_EQ(state.error(), std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return !state.signedIn(); }));
    const auto deletes = peer.requests("DELETE", "/me");
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[0].header("Authorization"), QByteArray("Bearer access-0"));
    EXPECT_NE(deletes[1].header("Authorization"), QByteArray("Bearer access-0"));
    EXPECT_EQ(peer.requests("POST", "/auth/refresh").size(), 1);
    EXPECT_TRUE(peer.accountDeleted(QStringLiteral("user-0")));
    EXPECT_EQ(state.notice(), localized("account.deleted"));
    EXPECT_EQ(announcer.posted, QStringList{localized("account.deleted")});
    EXPECT_FALSE(store->load().has_value());
}

TEST_F(AccountActionsTest, OneDeletionQuestionAtATimeAndAStaleAnswerDoesNothing)
{
    makeSignedIn();
    holdQuestions = true;
    state.deleteAccount();
    state.deleteAccount(); // a second press reached the pane while the question is up
    ASSERT_EQ(questions.size(), 1);

    questions[0](true);
    state.deleteAccount(); // while the deletion runs
    EXPECT_EQ(questions.size(), 1);
    ASSERT_TRUE(testenv::waitFor([&] { return !state.signedIn(); }));
    EXPECT_EQ(state.notice(), localized("account.deleted"));

    // The same answer again, after the deletion: nothing is sent, no failure beside the
    // success.
    questions[0](true);
    testenv::pumpFor(200);
    EXPECT_EQ(peer.requests("DELETE", "/me").size(), 1);
    EXPECT_EQ(state.error(), std::nullopt);
    EXPECT_TRUE(details.isEmpty());
    EXPECT_EQ(announcer.posted, QStringList{localized("account.deleted")});
}

TEST_F(AccountActionsTest, AQuestionLeftOpenOverASignOutDeletesNothing)
{
    makeSignedIn();
    holdQuestions = true;
    state.deleteAccount();
    ASSERT_EQ(questions.size(), 1);
    state.signOut();
    state.setSignedInEmail(QStringLiteral("ben@example.com")); // someone signed in since
    questions[0](true);
    testenv::pumpFor(200);
    EXPECT_TRUE(peer.requests("DELETE", "/me").isEmpty());
    EXPECT_TRUE(state.signedIn());

    // The question is over: the next press asks again.
    state.deleteAccount();
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(AccountActionsTest, AFailedDeletionKeepsTheUserSignedIn)
{
    makeSignedIn();
    peer.script("DELETE", "/me", AccountPeer::Reply::error(500, QStringLiteral("busy")));
    state.deleteAccount();
    ASSERT_TRUE(testenv::waitFor([&] { return state.error().has_value(); }));
    EXPECT_EQ(state.error(), localized("fail.deleteFailed"));
    EXPECT_EQ(details, QStringList{"deleteFailed — HTTP 500 busy"});
    testenv::pumpFor(100);
    EXPECT_TRUE(state.signedIn());
    EXPECT_EQ(state.notice(), std::nullopt);
}

} // namespace
