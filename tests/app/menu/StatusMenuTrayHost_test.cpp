// services: x11 dbus
// The tray menu as a StatusNotifier host reads it over D-Bus (dbusmenu): current right after
// a change, with and without AboutToShow first, keys named as on Linux, the raw copy as an
// item of its own, and the icon's Activate (a plain click) opening the menu. The host is a
// small GDBus program standing in for a desktop panel (TrayHostPeer).
#include "app/menu/StatusMenu.h"
#include "app/shell/StringsBundle.h"

#include "DictationRig.h"
#include "TestEnv.h"
#include "TrayHostPeer.h"

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

class TrayHost : public DictationRig
{
protected:
    TrayHostPeer host;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("dbus");
        if (const auto missing = TrayHostPeer::missing())
            GTEST_SKIP() << missing->toStdString();
        DictationRig::SetUp();
        ASSERT_TRUE(host.start());
    }
    QJsonObject ask(const char* command) { return host.ask(command); }
    static QStringList labels(const QJsonObject& answer) { return TrayHostPeer::labels(answer); }
};

TEST_F(TrayHost, HostReadsTheCurrentMenuAndActivateOpensIt)
{
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"Polished.","raw":"polished"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    auto menu = std::make_unique<StatusMenu>(d, made->accountState, made->permissions, &history,
                                             clipboard, frontApp);
    menu->rebuild();
    QSystemTrayIcon tray;
    menu->attachTo(tray);
    tray.show();
    ASSERT_TRUE(host.waitForItem()) << "the tray icon did not register with the watcher";

    const QString ready = localized("status.ready", StatusMenu::shortcutHint());
    QStringList shown = labels(ask("layout"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), ready);
    EXPECT_TRUE(shown.first().contains(u"Ctrl+Super")) << shown.first().toStdString();
    for (const QString& label : shown)
        for (const QChar glyph : {QChar(0x2303), QChar(0x2318), QChar(0x2325), QChar(0x21E7)})
            EXPECT_FALSE(label.contains(glyph)) << label.toStdString();

    // A change shows without the host asking for an update first.
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor(
        [&] { return labels(ask("layout")).value(0) == localized("status.recordingHold"); }, 3000));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor(
        [&] { return labels(ask("layout")).contains(localized("menu.copyRaw")); }, 3000));
    shown = labels(ask("show")); // as a host that asks first
    EXPECT_EQ(shown.value(0), ready);
    EXPECT_TRUE(shown.contains(localized("menu.copyResult")));
    EXPECT_TRUE(shown.contains(localized("menu.copyRaw")));
    Q_EMIT menu->aboutToHide(); // what the host's AboutToShow opened, it also closes
    testenv::pumpFor(50);

    // A plain click on the icon: the host calls Activate and the menu opens.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(ask("activate").contains(u"done"));
    EXPECT_TRUE(testenv::waitFor([&] { return menu->isVisible(); }, 3000));
    menu->hide();
}

} // namespace
