// services: x11
// The overlay's panel on a real X server: the focused window keeps the keyboard focus while
// the pill shows, the pill sits at the bottom centre of the screen, and clicks on it reach
// the window below.
#include "app/overlay/OverlayPanel.h"
#include "app/overlay/RecordingOverlay.h"
#include "platform/Clock.h"
#include "platform/DisplayOptions.h"

#include "TestEnv.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

Display* display()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

Window inputFocus()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus;
}

bool viewable(const QWidget& widget)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display(), widget.winId(), &attributes) &&
           attributes.map_state == IsViewable;
}

class FrontWindow : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

struct PanelTest : ::testing::Test
{
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Covering the bottom of the screen, where the pill appears.
        front.setGeometry(400, 700, 1120, 380);
        front.show();
        front.activateWindow();
        ASSERT_TRUE(testenv::waitFor([&] {
            return QGuiApplication::focusWindow() == front.windowHandle() &&
                   inputFocus() == front.winId();
        }));
    }

    FrontWindow front;
    MainThreadClock clock;
    FixedDisplayOptions options;
    RecordingOverlay overlay{clock, options, {[] { return true; }, [] { return 120.0; }}};
};

TEST_F(PanelTest, ThePillNeverTakesTheFocusFromTheFrontWindow)
{
    overlay.show(true, QStringLiteral("Developer"), false);
    ASSERT_TRUE(testenv::waitFor(
        [&] { return overlay.model() && overlay.model()->shown() && viewable(*overlay.panel()); }));
    // Xvfb's screen is 1920 × 1080 and has no panels: 44 points above the bottom edge.
    EXPECT_EQ(overlay.panel()->geometry(), QRect(680, 1080 - 44 - 80, 560, 80));

    overlay.showError(QStringLiteral("Sign in to start dictating."));
    overlay.showNotice(QStringLiteral("Saved"), true, 2);
    XSync(display(), False);
    QCoreApplication::processEvents();
    EXPECT_EQ(inputFocus(), front.winId());
    EXPECT_EQ(QGuiApplication::focusWindow(), front.windowHandle());
    EXPECT_TRUE(front.isActiveWindow());
}

TEST_F(PanelTest, ClicksOnThePillReachTheWindowBelow)
{
    overlay.showNotice(QStringLiteral("Saved"), true, 2);
    ASSERT_TRUE(testenv::waitFor([&] { return viewable(*overlay.panel()); }));
    const QPoint centre = overlay.panel()->geometry().center();
    XTestFakeMotionEvent(display(), -1, centre.x(), centre.y(), 0);
    XTestFakeButtonEvent(display(), 1, True, 0);
    XTestFakeButtonEvent(display(), 1, False, 0);
    XFlush(display());
    EXPECT_TRUE(testenv::waitFor([&] { return front.presses == 1; }));
    EXPECT_EQ(inputFocus(), front.winId());
}

} // namespace
