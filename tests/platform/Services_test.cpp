// services: x11 dbus atspi keyring pulse
// The launcher starts every private service a platform test may ask for.
#include "TestEnv.h"

#include <QProcess>

TEST(Launcher, StartsPrivateServices)
{
    for (const char* s : {"x11", "dbus", "atspi", "keyring", "pulse"})
        OMBRIX_REQUIRE_SERVICE(s);
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_HOME")
                    .startsWith(qEnvironmentVariable("OMBRIX_TEST_ROOT")));
}
