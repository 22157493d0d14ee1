#pragma once
// The cases of AppDelegateNoTray_test (X11) and AppDelegateNoTrayWayland_test (a GNOME
// Wayland session), each of which names the services in `noTrayServices` before including it.
//
// Parlora on a desktop whose panel shows no tray icons: no StatusNotifier host on the bus.
// Starting the program again (the real executable, which hands its arguments to this running
// instance over D-Bus) opens the settings window, and that window carries the tray's menu
// behind a button, driven here over the accessibility bus as a screen-reader user would. While
// the icon is in a panel a second start changes nothing; a link still only goes where links go.
#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StringsBundle.h"
#include "core/vocab/ProjectVocabLink.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "DelegateRig.h"
#include "McpClient.h"
#include "TestFiles.h"
#include "TrayHostPeer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A later start of the program with these arguments; its exit status, -1 when it hung.
int startAgain(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(testenv::ombrixBinary(), arguments);
    if (!process.waitForStarted(5000))
        return -1;
    // The event loop runs meanwhile: the hand-over is answered by this process.
    if (!testenv::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString plain(const QAction* action)
{
    return QString(action->text()).remove(u'&');
}

class DelegateNoTrayTest : public DelegateRig
{
protected:
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<AppDelegate> d;

    void SetUp() override
    {
        for (const char* s : noTrayServices)
            OMBRIX_REQUIRE_SERVICE(s);
        DelegateRig::SetUp();
    }
    void TearDown() override
    {
        d.reset();
        instance.reset();
        if (testenv::darkRun())
            QApplication::setPalette(QPalette());
    }

    // The running application as main makes it: it owns the single-instance name and takes
    // what later starts hand over.
    void launch()
    {
        instance = std::make_unique<SingleInstance>();
        ASSERT_EQ(instance->claim({}), SingleInstance::Role::primary);
        d = make();
        instance->onArguments = [this](const QStringList& handed) { d->startedAgain(handed); };
    }
    bool hostKnown(bool registered)
    {
        return testenv::waitFor(
            [&] { return d->trayHosts() && d->trayHosts()->hostRegistered() == registered; },
            10000);
    }
    bool settingsShown() const
    {
        QWidget* window = d->settingsWindow().window();
        return window && window->isVisible();
    }
};

TEST_F(DelegateNoTrayTest, ASecondStartOpensTheSettingsWindowWhoseButtonCarriesTheWholeMenu)
{
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    launch();
    ASSERT_TRUE(hostKnown(false));
    EXPECT_FALSE(settingsShown()) << "nothing opens at launch once the first run is done";

    // A question of the coding agent waits: its answers are in the menu too.
    std::optional<HandoffApproval::Answer> answered;
    d->statusMenu()->pendingApproval = [] {
        return std::optional<QString>(QStringLiteral("git push"));
    };
    d->statusMenu()->onApprovalAnswer = [&](HandoffApproval::Answer a) { answered = a; };

    ASSERT_EQ(startAgain({}), 0);
    ASSERT_TRUE(testenv::waitFor([&] { return settingsShown(); }));
    // Every item a panel would show, as a screen reader reads them once the button is pressed;
    // then one of the question's answers chosen there.
    const std::optional<QString> read =
        atspi::run({"menu", localized("settings.menuButton"), localized("menu.handoffDeny")});
    ASSERT_TRUE(read);
    QStringList names;
    for (const QString& line : read->split(u'\n'))
        names << line.section(QStringLiteral(": "), 1);
    // The menu as it was shown, rebuilt on opening.
    QStringList items;
    for (const QAction* action : d->statusMenu()->actions())
        if (!action->isSeparator() && action->isVisible())
            items << plain(action);
    EXPECT_EQ(names.join(u'|').toStdString(), items.join(u'|').toStdString());
    for (const char* key : {"menu.handoffAllow", "menu.handoffDeny", "menu.settings",
                            "menu.cleanup", "menu.about", "menu.quit"})
        EXPECT_TRUE(names.contains(localized(key))) << key;
    EXPECT_TRUE(testenv::waitFor([&] { return answered.has_value(); }));
    EXPECT_EQ(answered, HandoffApproval::Answer::deny);

    // With OMBRIX_SCREENSHOT_DIR set, the window with its menu open is saved there as
    // menu-open-<language>-<light|dark>.png, to be looked at.
    const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    d->statusMenu()->hide();
    d->settingsWindow().menuButton()->click();
    ASSERT_TRUE(testenv::waitFor([&] { return d->statusMenu()->isVisible(); }));
    testenv::pumpFor(300);
    const QRect area =
        d->settingsWindow().window()->frameGeometry().united(d->statusMenu()->geometry());
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QStringLiteral("%1/menu-open-%2-%3.png")
                  .arg(folder, stringsBundle().preferredLocalizations().value(0),
                       testenv::darkRun() ? QStringLiteral("dark") : QStringLiteral("light")));
    d->statusMenu()->hide();
}

// The toolkit sends the tray icon to a StatusNotifier host only when one is registered as the
// icon is made, and decides that once per process: this is the one test here that makes an
// icon, and it starts the host first.
TEST_F(DelegateNoTrayTest, WhileAPanelShowsTheIconNothingChangesAndWhileNoneDoesTheWindowHasTheMenu)
{
    if (const auto missing = TrayHostPeer::missing())
        GTEST_SKIP() << missing->toStdString();
    auto host = std::make_unique<TrayHostPeer>();
    ASSERT_TRUE(host->start());
    trayIcon = true;
    launch();
    ASSERT_TRUE(host->waitForItem()) << "the tray icon did not register with the watcher";
    EXPECT_TRUE(d->trayInReach());
    const QString button = localized("settings.menuButton");

    // The icon is in the panel: a second start shows nothing, and the window has no button.
    ASSERT_EQ(startAgain({}), 0);
    testenv::pumpFor(300);
    EXPECT_FALSE(settingsShown());
    d->settingsWindow().show();
    ASSERT_TRUE(testenv::waitFor([&] { return settingsShown(); }));
    EXPECT_EQ(d->settingsWindow().menuButton(), nullptr);
    EXPECT_FALSE(atspi::showing(button));
    d->settingsWindow().window()->close();
    ASSERT_TRUE(testenv::waitFor([&] { return !settingsShown(); }));

    // The panel goes, its watcher with it: a second start opens the window, with the button.
    host.reset();
    ASSERT_TRUE(hostKnown(false));
    ASSERT_EQ(startAgain({}), 0);
    ASSERT_TRUE(testenv::waitFor([&] { return settingsShown(); }));
    EXPECT_TRUE(testenv::waitFor([&] { return atspi::showing(button); }));
    // The menu the panel had opens from the window.
    const std::optional<QString> read = atspi::run({"menu", button});
    EXPECT_TRUE(read && read->contains(localized("menu.quit")));
    d->statusMenu()->hide();

    // The panel comes back (the toolkit gives it the icon again): the button goes while the
    // window is open.
    host = std::make_unique<TrayHostPeer>();
    ASSERT_TRUE(host->start());
    ASSERT_TRUE(hostKnown(true));
    EXPECT_EQ(d->settingsWindow().menuButton(), nullptr);
    EXPECT_TRUE(testenv::waitFor([&] { return !atspi::showing(button); }));
}

TEST_F(DelegateNoTrayTest, ASecondStartWithALinkOnlyHandsTheLinkOver)
{
    QStringList asked;
    confirmProjectImport = [&](const QString& root, std::function<void(bool)> answer) {
        asked << root;
        answer(false);
    };
    QTemporaryDir repo;
    testenv::writeFile(repo.path() + "/main.rs", "fn main() {}\n");
    ASSERT_EQ(QProcess::execute("/usr/bin/git", {"init", "-q", repo.path()}), 0);
    launch();
    ASSERT_TRUE(hostKnown(false));

    const QString link = ProjectVocabLink::url(repo.path()).toString(QUrl::FullyEncoded);
    ASSERT_EQ(startAgain({link}), 0);
    ASSERT_TRUE(testenv::waitFor([&] { return !asked.isEmpty(); }, 20000));
    EXPECT_EQ(asked.first(), QDir(repo.path()).canonicalPath());
    EXPECT_FALSE(settingsShown());
}

TEST_F(DelegateNoTrayTest, ASecondStartDuringTheFirstRunBringsThatWindowForward)
{
    onboarded = false;
    launch();
    ASSERT_TRUE(hostKnown(false));
    ASSERT_TRUE(testenv::waitFor([&] { return d->onboarding().isVisible(); }));
    const OnboardingModel::Step step = d->onboarding().model.step();

    ASSERT_EQ(startAgain({}), 0);
    testenv::pumpFor(300);
    EXPECT_TRUE(d->onboarding().isVisible());
    EXPECT_EQ(d->onboarding().model.step(), step);
    EXPECT_FALSE(settingsShown());
}

} // namespace
