// One key monitor shared by several handlers: each gets every event, none is kept while the
// monitor cannot run.
#include "platform/SharedKeyMonitor.h"

#include "FakeKeyMonitor.h"

#include <gtest/gtest.h>

TEST(SharedKeyMonitor, EveryHandlerGetsEveryEventOnceTheMonitorRuns)
{
    FakeKeyMonitor monitor;
    SharedKeyMonitor shared{monitor};
    QStringList seen;

    monitor.available = false;
    EXPECT_FALSE(shared.start([&](const KeyMonitor::Event&) { seen << "never"; }));
    EXPECT_FALSE(shared.isRunning());

    monitor.available = true;
    EXPECT_TRUE(
        shared.start([&](const KeyMonitor::Event& e) { seen << QString("a%1").arg(e.keyCode); }));
    EXPECT_TRUE(
        shared.start([&](const KeyMonitor::Event& e) { seen << QString("b%1").arg(e.keyCode); }));
    EXPECT_TRUE(shared.isRunning());
    EXPECT_EQ(monitor.starts, 2); // the failed start, then one that runs for both

    KeyMonitor::Event e;
    e.keyCode = 6;
    monitor.feed(e);
    e.keyCode = 7;
    monitor.feed(e);
    EXPECT_EQ(seen, (QStringList{"a6", "b6", "a7", "b7"}));
}
