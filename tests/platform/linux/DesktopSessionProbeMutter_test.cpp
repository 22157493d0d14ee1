// services: mutter
// A GNOME 43 Wayland session: its portal has no GlobalShortcuts, so shortcuts must be GNOME's
// own keybindings.
#include "platform/linux/DesktopSessionProbe.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

TEST(DesktopSessionProbeMutter, ReadsTheGlobalShortcutsPortal)
{
    OMBRIX_REQUIRE_SERVICE("mutter");
    const DesktopSession session = probeDesktopSession();
    EXPECT_EQ(session.kind, DesktopSession::Kind::gnomeWayland);
    EXPECT_EQ(session.globalShortcutsVersion, 0u);
    EXPECT_TRUE(session.needsDesktopKeybindings());
}
