// The first run of the application with its real services on a private desktop: the
// first-run window at launch, a dictation into its practice field through the real shortcut
// and the loopback gateway peer, finishing, the next launches, the menu's welcome item and a
// sign-in request. The window is driven over the accessibility bus
// (tests/support/atspi-client).
// services: x11 dbus atspi keyring pulse
#include "app/account/AccountPane.h"
#include "app/desktop/DesktopServices.h"
#include "app/menu/StatusMenu.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "AtSpiClient.h"
#include "GatewayPeer.h"
#include "TestEnv.h"
#include "XTestKeys.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;
using Kind = DictationFlow::Status::Kind;
using GStep = GatewayPeer::Step;

const ShortcutBinding toggleF8{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};

QString autostartEntry()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/dev.ombrix.mac.desktop");
}

// The first-run window of this process, if one was built: found as a user sees windows,
// without asking the delegate (which would build it).
QWidget* onboardingWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"onboardingWindow")
            return w;
    return nullptr;
}

bool onboardingShown()
{
    QWidget* w = onboardingWindow();
    return w && w->isVisible();
}

struct OnboardingEndToEnd : ::testing::Test
{
    GatewayPeer gateway;
    XTestKeys user;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        for (const char* s : {"x11", "dbus", "atspi", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        ASSERT_TRUE(gateway.listen());
        // A fresh user: onboarding not done, no login item.
        DefaultsStore::standard().remove(Settings::onboardingDone.name);
        QFile::remove(autostartEntry());
        DefaultsStore::standard().setValue(Settings::serverURL.name, gateway.url().toString());
        Settings::shortcutBindings.set({toggleF8});
        Settings::showOverlay.set(false);
        ASSERT_TRUE(user.isOpen());
    }
    void TearDown() override
    {
        app.reset();
        desktop.reset();
        DefaultsStore::standard().remove(Settings::serverURL.name);
    }

    // A launch as main makes it; the one before is quit first.
    void launch()
    {
        app.reset();
        desktop.reset();
        desktop = std::make_unique<DesktopServices>();
        app = std::make_unique<AppDelegate>(desktop->services());
        app->launch();
        testenv::pumpFor(300);
    }

    std::optional<QString> client(const QStringList& args) { return atspi::run(args); }
    void press(const char* key) { client({QStringLiteral("press"), localized(key)}); }
    Step step() { return app->onboarding().model.step(); }
    bool waitForStep(Step s)
    {
        return testenv::waitFor([&] { return step() == s; });
    }
    void answerFinal(const char* text)
    {
        gateway.setScript(GatewayPeer::Script{{
            GStep::awaitType("stop"),
            GStep::text(QStringLiteral(R"({"type":"final","text":"%1","raw":"%1",)"
                                       R"("reason":"ok","totalMs":120})")
                            .arg(QString::fromUtf8(text))),
            GStep::close(1000),
        }});
    }
    QAction* welcomeItem()
    {
        for (QAction* action : app->statusMenu()->actions())
            if (QMenu* sub = action->menu())
                for (QAction* item : sub->actions())
                    if (item->text() == localized("menu.welcome"))
                        return item;
        return nullptr;
    }
};

TEST_F(OnboardingEndToEnd, FirstRunDictatesIntoThePracticeFieldAndFinishesForGood)
{
    launch();
    ASSERT_TRUE(testenv::waitFor(onboardingShown, 5000));
    EXPECT_EQ(onboardingWindow()->size(), QSize(600, 520));
    // The title bar and the task list show our icon: the window carries it (_NET_WM_ICON: a
    // width, a height and that many pixels per size), our own and not a blank.
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(onboardingWindow()->winId()),
                     QStringLiteral("-notype"), QStringLiteral("-f"),
                     QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
                     QStringLiteral("_NET_WM_ICON")});
        ASSERT_TRUE(xprop.waitForFinished(10000));
        const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
        const QStringList values = out.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
        ASSERT_GT(values.size(), 2) << out.toStdString();
        const int width = values[0].trimmed().toInt(), height = values[1].trimmed().toInt();
        ASSERT_GE(values.size(), 2 + width * height) << out.left(200).toStdString();
        const QImage ours = QApplication::windowIcon().pixmap(width, height).toImage();
        const uint centre = values[2 + (height / 2) * width + width / 2].trimmed().toUInt();
        EXPECT_EQ(centre, ours.pixel(width / 2, height / 2));
        EXPECT_NE(centre >> 24, 0U); // not transparent
    }
    EXPECT_EQ(step(), Step::welcome);

    press("onb.next");
    ASSERT_TRUE(waitForStep(Step::permissions));
    press("onb.next");
    ASSERT_TRUE(waitForStep(Step::signIn));
    // The gateway peer is a custom server: no sign-in needed, so it can be left for later.
    press("onb.later");
    ASSERT_TRUE(waitForStep(Step::tryIt));
    EXPECT_FALSE(app->onboarding().model.dictated());

    // Into the practice field with the real shortcut, as a user does it.
    ASSERT_TRUE(testenv::waitFor([&] { return app->hotkey().isRunning(); }));
    client({QStringLiteral("focus"), localized("onb.tryPlaceholder")});
    auto* box = onboardingWindow()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(box);
    ASSERT_TRUE(testenv::waitFor([&] { return box->hasFocus(); }));
    answerFinal("Hello from the first run.");
    const quint8 f8 = user.keyCodeOf(XK_F8);
    user.tap(f8);
    ASSERT_TRUE(testenv::waitFor([&] { return app->flow().status().kind == Kind::recording; }));
    testenv::pumpFor(400);
    user.tap(f8);
    ASSERT_TRUE(testenv::waitFor(
        [&] { return box->toPlainText().contains(u"Hello from the first run."); }, 10000));
    EXPECT_TRUE(testenv::waitFor([&] { return app->onboarding().model.dictated(); }));
    EXPECT_EQ(client({QStringLiteral("showing"), localized("onb.trySuccess")}),
              QStringLiteral("yes"));

    press("onb.next");
    ASSERT_TRUE(waitForStep(Step::done));
    press("onb.finish");
    ASSERT_TRUE(testenv::waitFor([] { return !onboardingShown(); }));
    EXPECT_TRUE(Settings::onboardingDone.get());
    EXPECT_TRUE(QFileInfo::exists(autostartEntry())); // launch at login, as chosen

    // The next launch shows nothing and builds nothing; the welcome item brings it back.
    launch();
    testenv::pumpFor(500);
    EXPECT_EQ(onboardingWindow(), nullptr);
    QAction* welcome = welcomeItem();
    ASSERT_TRUE(welcome);
    welcome->trigger();
    ASSERT_TRUE(testenv::waitFor(onboardingShown));
    EXPECT_EQ(step(), Step::welcome);
}

TEST_F(OnboardingEndToEnd, ADictationElsewhereMarksNothingAndBuildsNoWindow)
{
    Settings::onboardingDone.set(true);
    launch();
    answerFinal("Not here.");
    const quint8 f8 = user.keyCodeOf(XK_F8);
    user.tap(f8);
    ASSERT_TRUE(testenv::waitFor([&] { return app->flow().status().kind == Kind::recording; }));
    testenv::pumpFor(300);
    user.tap(f8);
    ASSERT_TRUE(testenv::waitFor([&] { return app->flow().lastResult().has_value(); }, 10000));
    ASSERT_TRUE(testenv::waitFor([&] { return app->flow().status().kind != Kind::processing; }));
    testenv::pumpFor(200);
    EXPECT_EQ(onboardingWindow(), nullptr);
}

TEST_F(OnboardingEndToEnd, ClosingWithoutFinishingComesBackAtTheNextLaunch)
{
    launch();
    ASSERT_TRUE(testenv::waitFor(onboardingShown, 5000));
    press("onb.next");
    ASSERT_TRUE(waitForStep(Step::permissions));
    onboardingWindow()->close();
    ASSERT_FALSE(onboardingShown());
    EXPECT_FALSE(Settings::onboardingDone.get());

    // Within the run it reopens where it was left; a new run starts at the first page.
    app->onboarding().show();
    EXPECT_EQ(step(), Step::permissions);
    onboardingWindow()->close();
    launch();
    ASSERT_TRUE(testenv::waitFor(onboardingShown, 5000));
    EXPECT_EQ(step(), Step::welcome);
}

TEST_F(OnboardingEndToEnd, SignInRequestGoesToTheFirstRunWindowUntilItIsDone)
{
    // The default server takes no recording without a sign-in: the refusal asks for one.
    DefaultsStore::standard().remove(Settings::serverURL.name);
    launch();
    ASSERT_TRUE(testenv::waitFor(onboardingShown, 5000));
    onboardingWindow()->close();
    const quint8 f8 = user.keyCodeOf(XK_F8);
    user.tap(f8);
    ASSERT_TRUE(testenv::waitFor(onboardingShown, 5000));
    EXPECT_EQ(step(), Step::signIn);
    // The page is the compact account pane, with the sign-in buttons.
    const auto* pane = onboardingWindow()->findChild<AccountPane*>();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(client({QStringLiteral("showing"), localized("account.google")}),
              QStringLiteral("yes"));
    // Without tokens the sign-in page can only be left backwards.
    const auto next = client({QStringLiteral("state"), localized("onb.next")});
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->split(u' ').contains(QStringLiteral("enabled")));
    EXPECT_EQ(client({QStringLiteral("showing"), localized("onb.later")}), QStringLiteral("no"));

    // Once done, a request goes to the settings window unless the first-run window shows.
    Settings::onboardingDone.set(true);
    onboardingWindow()->close();
    testenv::pumpFor(300);
    user.tap(f8);
    ASSERT_TRUE(testenv::waitFor(
        [&] {
            QWidget* settings = app->settingsWindow().window();
            return settings && settings->isVisible();
        },
        5000));
    EXPECT_FALSE(onboardingShown());
}

} // namespace
