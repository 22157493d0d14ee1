// services: wm x11 dbus atspi
// The overlay's setting as a screen-reader user finds it in the General pane: in a GNOME
// Wayland session, where no pill can be shown, it is disabled and says why, keeping the
// stored choice; in every other session it is the plain switch. With OMBRIX_SCREENSHOT_DIR
// set, the pane is saved there as general-overlay-<session>-<language>-<light|dark>.png.
#include "app/settings/SettingsWindow.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "AtSpiClient.h"
#include "DarkPalette.h"
#include "DelegateRig.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class OverlaySettingDesktop : public DelegateRig
{
protected:
    void SetUp() override
    {
        DelegateRig::SetUp();
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
    }
};

TEST_F(OverlaySettingDesktop, TheSettingSaysWhyNoPillShowsInAGnomeWaylandSession)
{
    using K = DesktopSession::Kind;
    if (const auto palette = testenv::darkPalette())
        QApplication::setPalette(*palette);
    const QString name = localized("general.overlay");
    for (const K kind : {K::x11, K::kwinWayland, K::gnomeWayland}) {
        SCOPED_TRACE(int(kind));
        const bool pillless = kind == K::gnomeWayland;
        Settings::showOverlay.set(true);
        session.kind = kind;
        auto d = make();
        d->settingsWindow().show(SettingsTab::general);
        ASSERT_TRUE(testenv::waitFor(
            [&] { return QApplication::activeWindow() == d->settingsWindow().window(); }, 5000));

        const QStringList states =
            atspi::run({QStringLiteral("state"), name}).value_or(QString()).split(u' ');
        EXPECT_TRUE(states.contains(QStringLiteral("checked"))); // the stored choice
        EXPECT_EQ(states.contains(QStringLiteral("enabled")), !pillless);
        EXPECT_EQ(atspi::run({QStringLiteral("description"), name}),
                  localized(pillless ? "general.overlayUnavailable" : "general.overlayHint"));
        EXPECT_TRUE(Settings::showOverlay.get());

        if (const QString folder = qEnvironmentVariable("OMBRIX_SCREENSHOT_DIR");
            !folder.isEmpty() && kind != K::kwinWayland)
            d->settingsWindow().window()->grab().save(
                QStringLiteral("%1/general-overlay-%2-%3-%4.png")
                    .arg(folder, pillless ? QStringLiteral("gnome-wayland") : QStringLiteral("x11"),
                         stringsBundle().preferredLocalizations().value(0),
                         testenv::darkRun() ? QStringLiteral("dark") : QStringLiteral("light")));
        d->settingsWindow().window()->close();
    }
    if (testenv::darkRun())
        QApplication::setPalette(QPalette());
}

} // namespace
