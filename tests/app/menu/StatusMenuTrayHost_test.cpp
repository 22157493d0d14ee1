// services: x11 dbus
// The tray menu as a StatusNotifier host reads it over D-Bus (dbusmenu): current right after
// a change, with and without AboutToShow first, keys named as on Linux, the raw copy as an
// item of its own, and the icon's Activate (a plain click) opening the menu. The host is a
// small GDBus program standing in for a desktop panel (TrayHostPeer).
#include "app/menu/StatusIcon.h"
#include "app/menu/StatusMenu.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "DictationRig.h"
#include "TestEnv.h"
#include "TrayHostPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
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

    // The icon follows the panel: a symbolic name that hosts recolour to their text colour, and
    // pixels for hosts without an icon theme. Recording keeps its own red picture.
    struct IconCase
    {
        Kind status;
        bool attention;
        const char* name;
    } iconCases[] = {
        {Kind::idle, false, "ombrix-idle-symbolic"},
        {Kind::idle, true, "ombrix-attention-symbolic"},
        {Kind::processing, false, "ombrix-processing-symbolic"},
        {Kind::error, false, "ombrix-error-symbolic"},
        {Kind::recording, false, ""},
    };
    for (const IconCase& c : iconCases) {
        StatusIcon::show(tray, c.status, c.attention);
        QJsonObject icon;
        EXPECT_TRUE(testenv::waitFor(
            [&] {
                icon = ask("icon");
                return icon.value(u"name").toString() == QLatin1String(c.name);
            },
            3000))
            << c.name << ": " << QJsonDocument(icon).toJson().toStdString();
        const QJsonArray pixmaps = icon.value(u"pixmaps").toArray();
        ASSERT_FALSE(pixmaps.isEmpty()) << c.name;
        for (const QJsonValue& p : pixmaps)
            EXPECT_GT(p.toArray().at(2).toInt(), 0) << c.name; // not a blank
    }

    // A plain click on the icon: the host calls Activate and the menu opens.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(ask("activate").contains(u"done"));
    EXPECT_TRUE(testenv::waitFor([&] { return menu->isVisible(); }, 3000));
    menu->hide();
}

TEST_F(TrayHost, TheModeChoiceIsARadioGroupAndTheSwitchesAreCheckItems)
{
    Settings::autoModeEnabled.set(false);
    Settings::manualMode.set(DictationMode::daily);
    DictationFlow& d = make();
    auto menu = std::make_unique<StatusMenu>(d, made->accountState, made->permissions, &history,
                                             clipboard, frontApp);
    menu->rebuild();
    QSystemTrayIcon tray;
    menu->attachTo(tray);
    tray.show();
    ASSERT_TRUE(host.waitForItem()) << "the tray icon did not register with the watcher";

    const auto itemOf = [](const QJsonObject& answer, const QString& label) {
        for (const QJsonValue& v : answer.value(u"items").toArray())
            if (v.toObject().value(u"label").toString() == label)
                return v.toObject();
        return QJsonObject();
    };
    const auto expect = [&](const QJsonObject& answer, const QString& label, const char* toggle,
                            int state) {
        SCOPED_TRACE(label.toStdString());
        const QJsonObject item = itemOf(answer, label);
        ASSERT_FALSE(item.isEmpty()) << "no item so named (indented?)";
        EXPECT_EQ(item.value(u"toggle").toString(), QLatin1String(toggle));
        EXPECT_EQ(item.value(u"state").toInt(), state);
    };
    QJsonObject shown = ask("layout");
    expect(shown, DictationFlow::modeName(DictationMode::dev), "radio", 0);
    expect(shown, DictationFlow::modeName(DictationMode::daily), "radio", 1);
    expect(shown, localized("menu.autoMode"), "checkmark", 0);
    expect(shown, localized("menu.cleanup"), "checkmark", Settings::polishEnabled.get() ? 1 : 0);

    // The other choice, made elsewhere, moves the mark on the next opening.
    Settings::manualMode.set(DictationMode::dev);
    menu->rebuild();
    ASSERT_TRUE(testenv::waitFor(
        [&] {
            shown = ask("layout");
            return itemOf(shown, DictationFlow::modeName(DictationMode::dev))
                       .value(u"state")
                       .toInt() == 1;
        },
        3000));
    expect(shown, DictationFlow::modeName(DictationMode::daily), "radio", 0);
}

} // namespace
