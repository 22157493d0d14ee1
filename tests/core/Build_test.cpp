// The core must build and link without any GUI module; this test links only the core.
#include <QtGlobal>
#include <gtest/gtest.h>

#ifdef QT_GUI_LIB
#error "core tests must not see Qt Gui"
#endif

TEST(CoreBuild, LinksWithoutGui)
{
    SUCCEED();
}
