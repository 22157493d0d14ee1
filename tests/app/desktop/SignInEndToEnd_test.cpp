// The browser sign-in on a private desktop, the way a user meets it: the account pane is
// driven over the accessibility bus; its sign-in button opens the browser (a test program
// registered as the http handler) through xdg-open; the account peer's start page sends the
// browser on to "parlora://auth?code=..."; the real xdg-open starts ombrix through its
// desktop entry, and that start hands the link to this running instance over D-Bus. Tokens
// land in the keyring, the pane and the tray show the account, a dictation sends the token,
// and stray callbacks change nothing.
// services: x11 dbus atspi keyring pulse
#include "app/account/AccountPane.h"
#include "app/desktop/DesktopServices.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/KeychainTokenStore.h"
#include "platform/SecretStore.h"

#include "AccountPeer.h"
#include "GatewayPeer.h"
#include "TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTextStream>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const QString support = QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support");

// Runs a program to its end while the event loop keeps turning (this process answers the
// accessibility bus and D-Bus meanwhile). Its exit status, or -1 when it did not end in time.
int run(const QString& program, const QStringList& arguments, int timeoutMs = 20000,
        QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    const bool ended =
        testenv::waitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(2000);
    }
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    if (!ended || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << text.toStdString();
        return -1;
    }
    return process.exitCode();
}

// A command of the accessibility client (tests/support/atspi-client) on this process's
// controls; its output, or none when it failed.
std::optional<QString> client(const QStringList& arguments)
{
    QString output;
    const int status =
        run(support + QStringLiteral("/atspi-client"),
            QStringList{QString::number(QCoreApplication::applicationPid())} + arguments, 20000,
            &output);
    if (status != 0)
        return std::nullopt;
    return output.trimmed();
}

// Presses the showing control of that name, as a screen-reader user would.
bool press(const QString& name)
{
    const bool pressed = client({QStringLiteral("press"), name}).has_value();
    if (!pressed)
        ADD_FAILURE() << "nothing to press named " << name.toStdString();
    return pressed;
}

// Waits until a control of that name shows.
bool showsUp(const QString& name, int timeoutMs = 15000)
{
    const bool shown = testenv::waitFor(
        [&] {
            return client({QStringLiteral("showing"), name}) == QStringLiteral("yes");
        },
        timeoutMs);
    if (!shown)
        ADD_FAILURE() << "never showed: " << name.toStdString() << "\n"
                      << client({QStringLiteral("tree")}).value_or(QString()).toStdString();
    return shown;
}

struct SignInEndToEnd : ::testing::Test
{
    AccountPeer peer;
    GatewayPeer gateway;
    QString browserLog;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        for (const char* s : {"x11", "dbus", "atspi", "keyring", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        ASSERT_TRUE(peer.listen());
        // One host serves the account API and the dictation gateway, as the service does.
        ASSERT_TRUE(gateway.listen());
        peer.passDictationTo(gateway.port());
        Settings::showOverlay.set(false);
        DefaultsStore::standard().setValue(QString::fromLatin1(Settings::serverURL.name),
                                           peer.dictationUrl().toString());
        peer.setStats(QJsonObject{{"week", QJsonObject{{"seconds", 754.5}, {"count", 31}}},
                                  {"month", QJsonObject{{"seconds", 4210}, {"count", 160}}}});
        registerHandlers();

        // As the entry point does: this process owns the session's name and takes the links
        // that later starts hand over.
        instance = std::make_unique<SingleInstance>();
        ASSERT_EQ(instance->claim({}), SingleInstance::Role::primary);
        desktop = std::make_unique<DesktopServices>();
        AppServices services = desktop->services();
        services.trayIcon = false;
        // Sign-in requests go to the settings window once the first run is behind.
        Settings::onboardingDone.set(true);
        app = std::make_unique<AppDelegate>(services);
        instance->onArguments = [this](const QStringList& links) { app->openLinks(links); };
        app->launch();
    }
    void TearDown() override
    {
        app.reset();
        desktop.reset();
        instance.reset();
    }

    // The test browser for http and https, and this build's ombrix for "parlora:", in the
    // private data and configuration folders the launcher made.
    void registerHandlers()
    {
        const QString apps =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        ASSERT_TRUE(QDir().mkpath(apps));
        QFile entry(apps + QStringLiteral("/test-browser.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        QTextStream(&entry) << "[Desktop Entry]\nType=Application\nName=Test Browser\n"
                            << "Exec=" << support << "/test-browser %u\n"
                            << "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        entry.close();
        ASSERT_EQ(
            run(QStringLiteral("xdg-mime"), {"default", "test-browser.desktop",
                                             "x-scheme-handler/http", "x-scheme-handler/https"}),
            0);
        ASSERT_EQ(run(QStringLiteral(OMBRIX_SOURCE_DIR "/scripts/register-url-handler"),
                      {QStringLiteral(OMBRIX_BUILD_DIR)}),
                  0);
        // Should xdg-open ever fall back to a browser list, it must still be this one.
        qputenv("BROWSER", (support + QStringLiteral("/test-browser")).toLocal8Bit());
        browserLog = qEnvironmentVariable("OMBRIX_TEST_ROOT") + QStringLiteral("/browser.log");
        qputenv("TEST_BROWSER_LOG", browserLog.toLocal8Bit());
    }

    QStringList browserVisits() const
    {
        QFile file(browserLog);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    std::optional<AuthTokens> keyringTokens() const
    {
        const auto bytes = DesktopServices::makeSecretStore()->read(
            KeychainTokenStore::customServerService, KeychainTokenStore::tokensAccount);
        if (!bytes)
            return std::nullopt;
        return AuthTokens::fromJson(QJsonDocument::fromJson(*bytes).object());
    }

    // Signs in from the pane as the user does.
    void signIn()
    {
        app->openSignIn();
        ASSERT_TRUE(press(localized("account.google")));
        ASSERT_TRUE(testenv::waitFor([&] { return app->accountState().signedIn(); }, 30000))
            << browserVisits().join('\n').toStdString();
    }

    QString trayAccountLine()
    {
        app->statusMenu()->rebuild();
        for (QAction* action : app->statusMenu()->actions())
            if (action->objectName() == u"accountName")
                return action->text();
        return {};
    }
};

TEST_F(SignInEndToEnd, TheBrowserCallbackSignsInThroughTheDesktop)
{
    app->openSignIn();
    ASSERT_TRUE(app->accountPane());
    ASSERT_TRUE(press(localized("account.google")));

    ASSERT_TRUE(testenv::waitFor([&] { return app->accountState().signedIn(); }, 30000))
        << browserVisits().join('\n').toStdString();
    EXPECT_EQ(app->accountState().signedInEmail(), std::optional<QString>("user@example.com"));
    const QString start = peer.baseUrl().toString() + QStringLiteral("/auth/web/start");
    EXPECT_EQ(browserVisits(), QStringList{start + QStringLiteral(" 302 parlora://auth")});
    ASSERT_EQ(peer.requests("POST", "/auth/exchange").size(), 1);

    const std::optional<AuthTokens> stored = keyringTokens();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(peer.isAccessTokenActive(stored->accessToken));
    EXPECT_EQ(stored->email, std::optional<QString>("user@example.com"));

    // A dictation sends the new access token in its start message.
    gateway.setScript(GatewayPeer::Script{{GatewayPeer::Step::silence()}});
    const ShortcutBinding hold{QUuid::createUuid(), Shortcut(ModifierKeys::rightControl),
                               TriggerMode::hold};
    app->flow().handle(ShortcutEngine::Action::start(hold, SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor([&] {
        for (const auto& f : gateway.frames(1))
            if (!f.binary && f.json().value("type") == QLatin1String("start"))
                return true;
        return false;
    }));
    EXPECT_EQ(gateway.frames(1).value(0).json().value("token").toString(), stored->accessToken);
    app->flow().handle(ShortcutEngine::Action::cancel());

    // The pane shows the address and the figures; the tray shows the address.
    EXPECT_TRUE(showsUp(QStringLiteral("user@example.com")));
    EXPECT_TRUE(showsUp(localizedCount("usage.value", 31, 13)));
    EXPECT_EQ(trayAccountLine(), "user@example.com");

    // The same link again, and a planted one, reach the instance and change nothing.
    peer.addCode(QStringLiteral("planted"));
    for (const QString& link : {QStringLiteral("parlora://auth?code=code-1"),
                                QStringLiteral("parlora://auth?code=planted")})
        EXPECT_EQ(run(QStringLiteral("xdg-open"), {link}), 0);
    testenv::pumpFor(300);
    EXPECT_EQ(peer.requests("POST", "/auth/exchange").size(), 1);
    EXPECT_EQ(keyringTokens(), stored);

    // Sign-out from the pane clears the keyring and the figures.
    ASSERT_TRUE(press(localized("account.signOut")));
    ASSERT_TRUE(testenv::waitFor([&] { return !keyringTokens().has_value(); }));
    EXPECT_FALSE(app->accountState().signedIn());
    EXPECT_EQ(app->accountState().stats(), std::nullopt);
    EXPECT_TRUE(showsUp(localized("account.google")));
    EXPECT_TRUE(trayAccountLine().isEmpty());
}

TEST_F(SignInEndToEnd, CancelAndAFailedExchangeShowInThePane)
{
    app->openSignIn();
    // A start page that fails leaves the browser where it is: the pane waits, and the user
    // cancels.
    peer.script("GET", "/auth/web/start", AccountPeer::Reply::error(503, QStringLiteral("down")));
    const QString names = client({QStringLiteral("tree")}).value_or(QString());
    // Every element reads as text a listener understands, the terms line included.
    EXPECT_FALSE(names.contains(QStringLiteral("<a"))) << names.toStdString();
    EXPECT_TRUE(names.contains(localized("account.signInTitle"))) << names.toStdString();
    ASSERT_TRUE(press(localized("account.apple")));
    ASSERT_TRUE(showsUp(localized("account.waitingBrowser")));
    ASSERT_TRUE(press(localized("account.cancel")));
    ASSERT_TRUE(
        testenv::waitFor([&] { return app->accountState().phase() == AccountState::Phase::idle; }));
    EXPECT_EQ(app->accountState().error(), std::nullopt);

    // The service refuses the code: the failure's text shows, and the detail is kept.
    peer.script("POST", "/auth/exchange", AccountPeer::Reply::error(500, QStringLiteral("busy")));
    ASSERT_TRUE(press(localized("account.google")));
    ASSERT_TRUE(showsUp(localized("fail.loginFailed")));
    EXPECT_FALSE(app->accountState().signedIn());
    EXPECT_EQ(app->flow().lastFailureDetail(),
              std::optional<QString>("loginFailed — exchange: HTTP 500 busy"));
    EXPECT_FALSE(keyringTokens().has_value());
}

TEST_F(SignInEndToEnd, DeletionAsksThenDeletesAndSignsOut)
{
    signIn();
    ASSERT_TRUE(keyringTokens());

    // Dismissing the question changes nothing.
    ASSERT_TRUE(press(localized("account.delete")));
    ASSERT_TRUE(press(localized("account.cancel")));
    testenv::pumpFor(200);
    EXPECT_TRUE(peer.requests("DELETE", "/me").isEmpty());
    EXPECT_TRUE(app->accountState().signedIn());

    // The first answer is a 401: one refresh, one more attempt, and the account is gone.
    peer.script("DELETE", "/me", AccountPeer::Reply::error(401, QStringLiteral("expired")));
    ASSERT_TRUE(press(localized("account.delete")));
    ASSERT_TRUE(press(localized("account.deleteConfirm")));
    ASSERT_TRUE(testenv::waitFor([&] { return !app->accountState().signedIn(); }, 10000));
    EXPECT_EQ(peer.requests("DELETE", "/me").size(), 2);
    EXPECT_EQ(peer.requests("POST", "/auth/refresh").size(), 1);
    EXPECT_TRUE(peer.accountDeleted(QStringLiteral("user-1")));
    EXPECT_FALSE(keyringTokens().has_value());
    EXPECT_TRUE(showsUp(localized("account.deleted")));
}

TEST_F(SignInEndToEnd, SigningInDuringTheFirstRunMovesOnToThePracticePage)
{
    // While onboarding is not done, a sign-in request goes to the first-run window, whose
    // sign-in page is the compact account pane.
    Settings::onboardingDone.set(false);
    app->openSignIn();
    OnboardingWindow& onboarding = app->onboarding();
    ASSERT_TRUE(onboarding.isVisible());
    EXPECT_EQ(onboarding.model.step(), OnboardingModel::Step::signIn);
    const auto* pane = onboarding.window()->findChild<AccountPane*>();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(app->settingsWindow().window(), nullptr);

    ASSERT_TRUE(press(localized("account.google")));
    ASSERT_TRUE(testenv::waitFor([&] { return app->accountState().signedIn(); }, 30000))
        << browserVisits().join('\n').toStdString();
    EXPECT_TRUE(
        testenv::waitFor([&] { return onboarding.model.step() == OnboardingModel::Step::tryIt; }));
    EXPECT_TRUE(onboarding.isVisible());

    // The next test starts signed out, as every one here does.
    Settings::onboardingDone.set(true);
    app->accountState().signOut();
    ASSERT_TRUE(testenv::waitFor([&] { return !app->accountState().signedIn(); }, 5000));
    ASSERT_TRUE(testenv::waitFor([&] { return !keyringTokens(); }, 5000));
    QFile::remove(browserLog);
}

} // namespace
