// services: wm x11 dbus atspi
// A panel that starts after Parlora: the toolkit sent the tray icon to no StatusNotifier host
// when it made it, and does not send it to one that comes later, so that panel never shows
// the icon. The settings window keeps the tray's menu, and a second start still opens it.
// A file of its own: the toolkit decides once per process.
#include "app/shell/AppDelegate.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StringsBundle.h"

#include "AtSpiClient.h"
#include "DelegateRig.h"
#include "McpClient.h"
#include "TrayHostPeer.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

class DelegateLateTrayHostTest : public DelegateRig
{
protected:
    void SetUp() override
    {
        for (const char* s : {"wm", "x11", "dbus", "atspi"})
            OMBRIX_REQUIRE_SERVICE(s);
        if (const auto missing = TrayHostPeer::missing())
            GTEST_SKIP() << missing->toStdString();
        DelegateRig::SetUp();
    }
};

TEST_F(DelegateLateTrayHostTest, APanelComingLaterKeepsTheMenuInTheWindow)
{
    SingleInstance instance;
    ASSERT_EQ(instance.claim({}), SingleInstance::Role::primary);
    trayIcon = true;
    auto d = make();
    instance.onArguments = [&](const QStringList& handed) { d->startedAgain(handed); };
    ASSERT_TRUE(d->trayHosts());
    EXPECT_FALSE(d->trayHosts()->hostRegistered());

    TrayHostPeer host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(testenv::waitFor([&] { return d->trayHosts()->hostRegistered(); }, 10000));
    EXPECT_FALSE(d->trayInReach());

    QProcess again;
    again.start(testenv::ombrixBinary(), {});
    ASSERT_TRUE(again.waitForStarted(5000));
    ASSERT_TRUE(testenv::waitFor([&] { return again.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(again.exitCode(), 0);
    ASSERT_TRUE(testenv::waitFor([&] {
        QWidget* window = d->settingsWindow().window();
        return window && window->isVisible();
    }));
    EXPECT_NE(d->settingsWindow().menuButton(), nullptr);
    EXPECT_TRUE(testenv::waitFor([] { return atspi::showing(localized("settings.menuButton")); }));
}

} // namespace
