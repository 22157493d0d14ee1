// services: kwin
// A Plasma Wayland session: KWin's portal back end has GlobalShortcuts, and the probe reads its
// version.
#include "platform/linux/DesktopSessionProbe.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

TEST(DesktopSessionProbeKwin, ReadsTheGlobalShortcutsPortal)
{
    OMBRIX_REQUIRE_SERVICE("kwin");
    const DesktopSession session = probeDesktopSession();
    EXPECT_EQ(session.kind, DesktopSession::Kind::kwinWayland);
    EXPECT_GE(session.globalShortcutsVersion, 1u);
    EXPECT_TRUE(session.hasGlobalShortcutsPortal());
    EXPECT_FALSE(session.needsDesktopKeybindings());
}
