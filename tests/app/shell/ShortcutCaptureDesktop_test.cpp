// services: x11
// A shortcut captured in the settings window with the real keyboard (XTest) works in the
// running application at once: the engine has it for the next key press, its sides count,
// and a changed toggle limit holds for the next recording. The shortcut monitor is played by
// the test; the keys of the capture go to the window alone.
#include "app/settings/SettingsWindow.h"
#include "app/shell/StringsBundle.h"

#include "DelegateRig.h"
#include "XTestKeys.h"

#include <QApplication>
#include <QPushButton>
#include <X11/keysym.h>

namespace {

using CaptureDesktop = DelegateRig;

TEST_F(CaptureDesktop, CapturedShortcutStartsTheNextDictationAndTheLimitHoldsAtOnce)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    // The gateway ends the first dictation with an error, so the next can start.
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"error","code":"overloaded","message":"busy"})"),
            Step::close(1000)});
    auto d = make();
    SettingsWindow& settings = d->settingsWindow();
    settings.show(SettingsTab::shortcuts);
    ASSERT_TRUE(
        testenv::waitFor([&] { return QApplication::activeWindow() == settings.window(); }));
    XTestKeys x;
    ASSERT_TRUE(x.isOpen());

    QPushButton* add = nullptr;
    for (QPushButton* button : settings.window()->findChildren<QPushButton*>())
        if (button->text() == localized("settings.add"))
            add = button;
    ASSERT_TRUE(add);
    add->click();
    ASSERT_TRUE(settings.store.recording());
    const quint8 controlR = x.keyCodeOf(XK_Control_R), shiftR = x.keyCodeOf(XK_Shift_R);
    x.press(controlR);
    x.press(shiftR);
    x.release(shiftR);
    x.release(controlR);
    ASSERT_TRUE(testenv::waitFor([&] { return !settings.store.recording(); }));
    const ModifierKeys right{ModifierKeys::rightControl, ModifierKeys::rightShift};
    ASSERT_EQ(Settings::shortcutBindings.get().last().shortcut, Shortcut(right));

    const auto chord = [&](ModifierKeys keys, double at) {
        keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, keys, at});
    };
    // The left-hand keys are not the captured shortcut.
    const double now = QDeadlineTimer::current().deadlineNSecs() / 1e9;
    chord(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftShift}, now);
    chord(ModifierKeys(), now + 0.1);
    testenv::pumpFor(100);
    EXPECT_EQ(d->flow().status().kind, Kind::idle);
    // The right-hand ones record while held; the gateway's error ends the dictation.
    const auto held = statusTrail(*d);
    chord(right, now + 0.2);
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    chord(ModifierKeys(), now + 1.2);
    ASSERT_TRUE(testenv::waitFor([&] { return held->last() == Kind::error; }));
    EXPECT_EQ(*held, (QList<Kind>{Kind::idle, Kind::recording, Kind::processing, Kind::error}));

    // As a toggle with a short limit, the next recording stops by itself.
    settings.store.setMode(Settings::shortcutBindings.get().last().id, TriggerMode::toggle);
    settings.store.setMaxToggleSeconds(0.3);
    const auto toggled = statusTrail(*d);
    const double later = QDeadlineTimer::current().deadlineNSecs() / 1e9;
    chord(right, later);
    chord(ModifierKeys(), later + 0.05);
    ASSERT_TRUE(testenv::waitFor(
        [&] { return toggled->size() > 1 && toggled->last() == Kind::error; }, 10000));
    EXPECT_EQ(*toggled, (QList<Kind>{Kind::error, Kind::recording, Kind::processing, Kind::error}))
        << "the limit stopped the recording";
}

} // namespace
