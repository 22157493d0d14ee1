// Which session the application believes it runs in, from the environment and the bus.
#include "platform/DesktopSession.h"

#include <gtest/gtest.h>

TEST(DesktopSession, KindFollowsTheEnvironmentAndTheCompositorOnTheBus)
{
    using Kind = DesktopSession::Kind;
    struct Row
    {
        DesktopSession::Signs signs;
        Kind kind;
        const char* why;
    };
    const QString w = QStringLiteral("wayland-0");
    const QString x = QStringLiteral(":0");
    // The rows fix an order of precedence. The compositor's name on the bus counts only with a
    // Wayland display, and a Qt platform of xcb or a session type of x11 outweighs both. So the
    // same display pair with KWin on the bus gives kwinWayland in the first row and x11 in the
    // fourth and fifth.
    const Row rows[] = {
        {{.waylandDisplay = w, .x11Display = x, .kwinOnBus = true},
         Kind::kwinWayland,
         "Plasma on Wayland, Xwayland running"},
        {{.waylandDisplay = w, .mutterOnBus = true}, Kind::gnomeWayland, "GNOME on Wayland"},
        {{.waylandDisplay = w, .sessionType = QStringLiteral("wayland")},
         Kind::otherWayland,
         "another compositor"},
        {{.waylandDisplay = w,
          .x11Display = x,
          .qtPlatform = QStringLiteral("xcb"),
          .kwinOnBus = true},
         Kind::x11,
         "the user forced the X11 road"},
        {{.waylandDisplay = w,
          .x11Display = x,
          .sessionType = QStringLiteral("x11"),
          .kwinOnBus = true},
         Kind::x11,
         "a nested compositor inside an X11 session"},
        {{.x11Display = x, .kwinOnBus = true}, Kind::x11, "Plasma on X11"},
        {{}, Kind::none, "no display"},
    };
    // Rows are checked with EXPECT, so one failure does not hide the others, and `why` names the
    // row that failed.
    for (const Row& row : rows)
        EXPECT_EQ(DesktopSession::from(row.signs).kind, row.kind) << row.why;
    EXPECT_TRUE(DesktopSession{Kind::gnomeWayland}.isWayland());
    EXPECT_FALSE(DesktopSession{Kind::x11}.isWayland());
    EXPECT_FALSE(DesktopSession{Kind::none}.isWayland());
}

// Only a GNOME Wayland session without the portal takes its shortcuts from GNOME's keybindings.
TEST(DesktopSession, DesktopKeybindingsOnlyOnGnomeWaylandWithoutThePortal)
{
    using Kind = DesktopSession::Kind;
    // The second value is 0 when there is no portal. The extra parentheses are needed because the
    // preprocessor would otherwise split the macro's argument at the comma inside the braces.
    EXPECT_TRUE((DesktopSession{Kind::gnomeWayland, 0}).needsDesktopKeybindings());
    EXPECT_FALSE((DesktopSession{Kind::gnomeWayland, 1}).needsDesktopKeybindings());
    EXPECT_FALSE((DesktopSession{Kind::x11, 0}).needsDesktopKeybindings());
    EXPECT_FALSE((DesktopSession{Kind::kwinWayland, 0}).needsDesktopKeybindings());
}
