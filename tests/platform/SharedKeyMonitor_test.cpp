// One key monitor shared by several handlers: each gets every event, none is kept while the
// monitor cannot run, one per owner, and a removed one never runs again.
#include "platform/SharedKeyMonitor.h"

#include "FakeKeyMonitor.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const int a = 0, b = 0;

TEST(SharedKeyMonitor, EveryHandlerGetsEveryEventOnceTheMonitorRuns)
{
    FakeKeyMonitor monitor;
    SharedKeyMonitor shared{monitor};
    QStringList seen;

    monitor.available = false;
    EXPECT_FALSE(shared.start(&a, [&](const KeyMonitor::Event&) { seen << "never"; }));
    EXPECT_FALSE(shared.isRunning());

    monitor.available = true;
    EXPECT_TRUE(shared.start(
        &a, [&](const KeyMonitor::Event& e) { seen << QString("a%1").arg(e.keyCode); }));
    EXPECT_TRUE(shared.start(
        &b, [&](const KeyMonitor::Event& e) { seen << QString("b%1").arg(e.keyCode); }));
    // The same owner again: its first handler stays, and stays alone.
    EXPECT_TRUE(shared.start(&a, [&](const KeyMonitor::Event&) { seen << "twice"; }));
    EXPECT_TRUE(shared.isRunning());
    EXPECT_EQ(monitor.starts, 2); // the failed start, then one that runs for all

    KeyMonitor::Event e;
    e.keyCode = 6;
    monitor.feed(e);
    shared.remove(&a);
    shared.remove(&a); // nothing left to remove
    e.keyCode = 7;
    monitor.feed(e);
    EXPECT_EQ(seen, (QStringList{"a6", "b6", "b7"}));

    shared.stop();
    EXPECT_TRUE(monitor.stopped);
}

TEST(SharedKeyMonitor, ARemovalWaitsForTheCallUnderWay)
{
    FakeKeyMonitor monitor;
    SharedKeyMonitor shared{monitor};
    std::atomic<bool> inside{false}, release{false}, removed{false};
    std::atomic<int> calls{0};
    ASSERT_TRUE(shared.start(&a, [&](const KeyMonitor::Event&) {
        ++calls;
        inside = true;
        while (!release)
            std::this_thread::yield();
        // The owner is still whole while its handler runs.
        EXPECT_FALSE(removed.load());
    }));
    std::thread thread([&] { monitor.feed({}); });
    while (!inside)
        std::this_thread::yield();
    std::thread remover([&] {
        shared.remove(&a);
        removed = true;
    });
    testenv::pumpFor(30); // time for a removal that does not wait to return
    EXPECT_FALSE(removed.load());
    release = true;
    thread.join();
    remover.join();
    EXPECT_TRUE(removed.load());
    monitor.feed({});
    EXPECT_EQ(calls.load(), 1);
}

} // namespace

namespace {

TEST(SharedKeyMonitor, PassesOnTheUnionOfWhatEachOwnerWants)
{
    using M = ModifierKeys;
    FakeKeyMonitor monitor;
    SharedKeyMonitor shared{monitor};
    const Shortcut chord(M{M::leftControl, M::leftCommand});
    const Shortcut revert(6, {M::leftControl, M::leftOption, M::leftCommand});
    const Shortcut escape(53, {});

    shared.declare(&a, {{chord, revert}, {escape}});
    shared.declare(&b, {{revert}, {}});
    EXPECT_EQ(monitor.wantsOf(&shared), (KeyMonitor::Wants{{chord, revert}, {escape}}));

    // A new declaration replaces the owner's last one; the other's is kept.
    shared.declare(&a, {{chord}, {}});
    EXPECT_EQ(monitor.wantsOf(&shared), (KeyMonitor::Wants{{chord, revert}, {}}));

    // A removed owner wants nothing any more.
    shared.remove(&b);
    EXPECT_EQ(monitor.wantsOf(&shared), (KeyMonitor::Wants{{chord}, {}}));
    shared.declare(&a, {});
    EXPECT_EQ(monitor.wantsOf(&shared), KeyMonitor::Wants{});
}

} // namespace
