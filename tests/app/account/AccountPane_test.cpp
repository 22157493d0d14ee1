// The account pane draws the account state: the sign-in view by phase, the account form,
// notice and error placement, the usage section and when the form loads the usage.
#include "app/account/AccountPane.h"
#include "app/account/AccountState.h"
#include "app/account/SignInButton.h"
#include "app/account/UsageSection.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "DarkPalette.h"
#include "TestEnv.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QTemporaryDir configHome;
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

using Phase = AccountState::Phase;

struct PaneTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(configHomeSet);
        state.loadUsage = [this] { ++usageLoads; };
        state.signIn = [this](AuthProvider p) { providers << QString(toRaw(p)); };
        state.cancelSignIn = [this] { ++cancels; };
        pane.resize(460, 560);
        pane.show();
    }

    template <typename T = QWidget> T* child(const char* name)
    {
        return pane.findChild<T*>(QLatin1String(name));
    }
    // Shown on screen as the user would see it (its page and every parent visible).
    bool onScreen(const char* name)
    {
        QWidget* w = child(name);
        return w && w->isVisibleTo(&pane) && w->window()->isVisible();
    }

    AccountState state;
    AccountPane pane{state};
    int usageLoads = 0;
    int cancels = 0;
    QStringList providers;
};

TEST_F(PaneTest, TheSignInViewFollowsThePhase)
{
    struct Case
    {
        Phase phase;
        bool buttons, cancel;
        const char* progress;
    };
    const Case cases[] = {
        {Phase::idle, true, false, nullptr},
        {Phase::browser, false, true, "account.waitingBrowser"},
        {Phase::exchanging, false, false, "account.signingIn"},
    };
    QWidget* title = child("signInTitle");
    QWidget* terms = child("terms");
    const int termsY = terms->mapTo(&pane, QPoint()).y();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.phase));
        state.setPhase(c.phase);
        testenv::pumpFor(10);
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(onScreen("signIn-apple"), c.buttons);
        EXPECT_EQ(onScreen("signIn-google"), c.buttons);
        EXPECT_EQ(onScreen("cancelSignIn"), c.cancel);
        if (c.progress) {
            EXPECT_EQ(child<QLabel>("progressText")->text(), localized(c.progress));
        }
        // The block keeps its height: nothing below it moves.
        EXPECT_EQ(terms->mapTo(&pane, QPoint()).y(), termsY);
    }
    EXPECT_FALSE(onScreen("accountForm"));
}

TEST_F(PaneTest, ButtonsRunTheirActions)
{
    child<QPushButton>("signIn-apple")->click();
    child<QPushButton>("signIn-google")->click();
    EXPECT_EQ(providers, (QStringList{"apple", "google"}));
    state.setPhase(Phase::browser);
    child<QPushButton>("cancelSignIn")->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(child<QPushButton>("signIn-google")->text(), localized("account.google"));
}

TEST_F(PaneTest, NoticeAndErrorShowWhereTheyBelong)
{
    state.setNotice(localized("account.deleted"));
    state.setError(localized("fail.loginFailed"));
    EXPECT_TRUE(onScreen("notice"));
    EXPECT_TRUE(onScreen("signInError"));
    EXPECT_EQ(child<QLabel>("signInErrorText")->text(), localized("fail.loginFailed"));

    // Signed in: the error shows under the buttons of the form; the notice does not show.
    state.setSignedInEmail(QStringLiteral("ana@example.com"));
    EXPECT_FALSE(onScreen("notice"));
    EXPECT_TRUE(onScreen("formError"));
    EXPECT_EQ(child<QLabel>("signedInAs")->text(), "ana@example.com");
    state.setError(std::nullopt);
    EXPECT_FALSE(onScreen("formError"));
}

TEST_F(PaneTest, ASignInTheKeyringDidNotKeepSaysItEndsAtQuit)
{
    state.setSignedInEmail(QStringLiteral("ana@example.com"));
    EXPECT_FALSE(onScreen("tokensUnsaved"));
    state.setTokensUnsaved(true);
    EXPECT_TRUE(onScreen("tokensUnsaved"));
    EXPECT_EQ(child<QLabel>("tokensUnsavedText")->text(), localized("account.tokensUnsaved"));
    // With OMBRIX_SCREENSHOT_DIR set, saved there to be looked at (OMBRIX_DARK=1: dark).
    if (const QString dir = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        const bool dark = testenv::darkRun();
        if (const auto palette = testenv::darkPalette())
            pane.setPalette(*palette);
        pane.grab().save(QStringLiteral("%1/account-unsaved-%2-%3.png")
                             .arg(dir, stringsBundle().preferredLocalizations().value(0),
                                  dark ? QStringLiteral("dark") : QStringLiteral("light")));
        pane.setPalette(QPalette());
    }
    EXPECT_NE(localized("account.tokensUnsaved"), "account.tokensUnsaved");
    state.setSignedInEmail(std::nullopt); // a sign-out ends it
    state.setSignedInEmail(QStringLiteral("ben@example.com"));
    EXPECT_FALSE(onScreen("tokensUnsaved"));
}

TEST_F(PaneTest, TheCustomServerNoteShowsOnlyWithACustomServer)
{
    DefaultsStore::standard().setValue(QString::fromLatin1(Settings::serverURL.name),
                                       QStringLiteral("ws://127.0.0.1:9/v1/dictate"));
    state.setError(QStringLiteral("redraw"));
    EXPECT_TRUE(onScreen("devServerNote"));
    DefaultsStore::standard().remove(QString::fromLatin1(Settings::serverURL.name));
    state.setError(std::nullopt);
    EXPECT_FALSE(onScreen("devServerNote"));
}

TEST_F(PaneTest, TheFormLoadsUsageEachTimeItComesOnScreen)
{
    EXPECT_EQ(usageLoads, 0);                                  // the sign-in view loads nothing
    state.setSignedInEmail(QStringLiteral("ana@example.com")); // arrives while shown
    EXPECT_EQ(usageLoads, 1);
    state.setStats(UsageStats{{60, 1}, {120, 2}}); // a redraw is no new appearance
    state.setError(QStringLiteral("x"));
    EXPECT_EQ(usageLoads, 1);
    pane.hide();
    pane.show(); // leaving the tab and coming back
    EXPECT_EQ(usageLoads, 2);
    state.setSignedInEmail(std::nullopt);
    state.setSignedInEmail(QStringLiteral("bo@example.com"));
    EXPECT_EQ(usageLoads, 3);
}

TEST_F(PaneTest, UsageSectionShowsWhatThereIs)
{
    state.setSignedInEmail(QStringLiteral("ana@example.com"));
    struct Case
    {
        std::optional<UsageStats> stats;
        qint64 typed;
        bool section, rows, typedLine;
    };
    const UsageStats stats{{10, 3}, {0, 0}};
    const Case cases[] = {
        {std::nullopt, 0, false, false, false},
        {std::nullopt, 1234, true, false, true},
        {stats, 0, true, true, false},
        {stats, 1234, true, true, true},
    };
    for (const Case& c : cases) {
        state.setStats(c.stats);
        state.setTypedChars(c.typed);
        EXPECT_EQ(onScreen("usage"), c.section);
        EXPECT_EQ(onScreen("usageWeek"), c.rows);
        EXPECT_EQ(onScreen("usageTyped"), c.typedLine);
    }
    // 10 seconds show as a minute, none as 0; the count carries the locale's grouping.
    EXPECT_EQ(child<QLabel>("usageWeek")->text(), localizedCount("usage.value", 3, 1));
    EXPECT_EQ(child<QLabel>("usageMonth")->text(), localizedCount("usage.value", 0, 0));
    EXPECT_TRUE(child<QLabel>("usageTyped")->text().contains(QLocale().toString(1234)));
}

TEST(SignInButton, ColoursFollowTheProviderAndThePalette)
{
    using C = SignInButton::Colours;
    const auto eq = [](const C& a, const C& b) {
        return a.fill == b.fill && a.border == b.border && a.caption == b.caption;
    };
    EXPECT_TRUE(eq(SignInButton::colours(AuthProvider::google, false),
                   C{Qt::white, QColor(116, 119, 117), QColor(31, 31, 31)}));
    EXPECT_TRUE(eq(SignInButton::colours(AuthProvider::google, true),
                   C{QColor(19, 19, 20), QColor(142, 145, 143), QColor(227, 227, 227)}));
    EXPECT_EQ(SignInButton::colours(AuthProvider::apple, false).fill, QColor(Qt::black));
    EXPECT_EQ(SignInButton::colours(AuthProvider::apple, true).fill, QColor(Qt::white));

    // The drawn button follows a dark palette: its middle row of pixels holds the dark fill.
    SignInButton button(AuthProvider::google);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    for (const auto& [palette, fill] :
         {std::pair{dark, QColor(19, 19, 20)}, std::pair{QPalette(Qt::white), QColor(Qt::white)}}) {
        button.setPalette(palette);
        const QImage image = button.grab().toImage();
        EXPECT_EQ(image.pixelColor(8, image.height() / 2), fill);
    }
}

TEST(AccountPaneLayout, TheCompactLayoutHasNoOuterMargin)
{
    AccountState state;
    AccountPane full(state), compact(state, true);
    const auto margins = [](AccountPane& p) {
        return p.findChild<QWidget*>(QStringLiteral("signInView"))->layout()->contentsMargins();
    };
    EXPECT_EQ(margins(full).left(), 24);
    EXPECT_EQ(margins(compact), QMargins());
}

} // namespace
