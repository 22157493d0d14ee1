// The hotkey monitor between a key monitor's thread and the GUI thread.
#include "app/dictation/HotkeyMonitor.h"

#include "FakeKeyMonitor.h"
#include "TestEnv.h"
#include "platform/SystemClock.h"

#include <QThread>

#include <thread>

namespace {

using Event = KeyMonitor::Event;
using Kind = Event::Kind;

const ShortcutBinding holdChord{QUuid::createUuid(), Shortcut(ModifierKeys::rightControl),
                                TriggerMode::hold};
const ShortcutBinding toggleKey{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};

Event mods(ModifierKeys m, double at)
{
    return {Kind::modifiers, 0, false, m, at};
}
Event down(quint16 k, double at)
{
    return {Kind::keyDown, k, false, {}, at};
}
Event up(quint16 k, double at)
{
    return {Kind::keyUp, k, false, {}, at};
}
Event click(double at)
{
    return {Kind::leftMouseDown, 0, false, {}, at};
}

struct Hotkey : ::testing::Test
{
    FakeKeyMonitor keys;
    HotkeyMonitor monitor{keys, {holdChord, toggleKey}, std::nullopt, 120};
    QStringList log; // what reached the GUI thread, in order
    bool offThread = false;

    void SetUp() override
    {
        monitor.onAction = [this](const ShortcutEngine::Action& a) {
            offThread |= QThread::currentThread() != qApp->thread();
            switch (a.kind) {
            case ShortcutEngine::Action::Kind::start:
                log.append(a.binding == holdChord ? "start hold" : "start toggle");
                break;
            case ShortcutEngine::Action::Kind::stop:
                log.append("stop");
                break;
            case ShortcutEngine::Action::Kind::cancel:
                log.append("cancel");
                break;
            }
        };
        monitor.onUserInput = [this] {
            offThread |= QThread::currentThread() != qApp->thread();
            log.append("input");
        };
        ASSERT_TRUE(monitor.start());
    }
    // Feeds events from a thread of their own, as the key monitor's thread does.
    QStringList play(const QList<Event>& events, qsizetype expected)
    {
        std::thread t([&] {
            for (const Event& e : events)
                keys.feed(e);
        });
        t.join();
        testenv::waitFor([&] { return log.size() >= expected; }, 2000);
        QCoreApplication::processEvents();
        return std::exchange(log, {});
    }
};

} // namespace

TEST_F(Hotkey, AnswersAndNoticesReachTheGuiThreadInEventOrder)
{
    const auto got =
        play({mods(ModifierKeys::rightControl, 10.0), down(0, 10.1), up(0, 10.2), mods({}, 10.3),
              click(10.4), down(100, 11), up(100, 11.1), down(100, 12)},
             7);
    EXPECT_EQ(got, (QStringList{"start hold", "input", "cancel", "input", "input", "start toggle",
                                "input", "stop"}));
    EXPECT_FALSE(offThread);
}

TEST_F(Hotkey, AHoldShorterThanTheMinimumCancelsALongerOneStops)
{
    EXPECT_EQ(play({mods(ModifierKeys::rightControl, 10.0), mods({}, 10.1)}, 2),
              (QStringList{"start hold", "cancel"}));
    EXPECT_EQ(play({mods(ModifierKeys::rightControl, 20.0), mods({}, 21.0)}, 2),
              (QStringList{"start hold", "stop"}));
}

TEST_F(Hotkey, EscapeCancelsAToggleRecording)
{
    EXPECT_EQ(play({down(100, 1), down(53, 2)}, 4),
              (QStringList{"input", "start toggle", "input", "cancel"}));
}

TEST_F(Hotkey, WhileSuspendedNothingStartsAndResumingStartsFromIdle)
{
    monitor.setSuspended(true);
    EXPECT_EQ(play({mods(ModifierKeys::rightControl, 1.0), mods({}, 2.0), down(100, 3)}, 1),
              QStringList{"input"});
    monitor.setSuspended(false);
    // The toggle press while suspended left no recording behind: this press starts one.
    EXPECT_EQ(play({down(100, 4)}, 2), (QStringList{"input", "start toggle"}));
}

TEST_F(Hotkey, EditsKeepARunningToggleRecordingAndTicksStopIt)
{
    EXPECT_EQ(play({down(100, systemUptime())}, 2), (QStringList{"input", "start toggle"}));
    const ShortcutBinding other{QUuid::createUuid(), Shortcut(101, {}), TriggerMode::toggle};
    monitor.update({holdChord, other}, std::nullopt, 0.0);
    monitor.tick(); // the new limit of 0 s has passed
    ASSERT_TRUE(testenv::waitFor([&] { return !log.isEmpty(); }, 2000));
    EXPECT_EQ(log, QStringList{"stop"});
}

TEST_F(Hotkey, ResetForgetsTheRecording)
{
    EXPECT_EQ(play({mods(ModifierKeys::rightControl, 1.0)}, 1), QStringList{"start hold"});
    monitor.reset();
    EXPECT_EQ(play({mods({}, 5.0), down(100, 6)}, 2), (QStringList{"input", "start toggle"}));
}

// A monitor that can only ask the desktop for shortcuts learns which: every binding's, Escape
// only while a recording runs, nothing while suspended, the new set after an edit.
TEST_F(Hotkey, DeclaresTheShortcutsItWatches)
{
    const Shortcut escape(53, {});
    const auto wants = [&] { return keys.wantsOf(&monitor); };
    EXPECT_EQ(wants(), (KeyMonitor::Wants{{holdChord.shortcut, toggleKey.shortcut}, {}}));

    EXPECT_EQ(play({down(100, 1)}, 2), (QStringList{"input", "start toggle"}));
    EXPECT_EQ(wants().meanwhile, QList<Shortcut>{escape});
    EXPECT_EQ(play({down(53, 2)}, 2), (QStringList{"input", "cancel"}));
    EXPECT_EQ(wants().meanwhile, QList<Shortcut>{});

    // A recording ended by the flow, not by a key, gives Escape back too.
    EXPECT_EQ(play({down(100, 3)}, 2), (QStringList{"input", "start toggle"}));
    monitor.reset();
    EXPECT_EQ(wants().meanwhile, QList<Shortcut>{});

    monitor.setSuspended(true);
    EXPECT_EQ(wants(), KeyMonitor::Wants{});
    monitor.setSuspended(false);
    const ShortcutBinding command{QUuid::createUuid(), Shortcut(6, {ModifierKeys::leftShift}),
                                  TriggerMode::hold};
    monitor.update({toggleKey, toggleKey}, command, 120);
    EXPECT_EQ(wants(), (KeyMonitor::Wants{{toggleKey.shortcut, command.shortcut}, {}}));
}

TEST_F(Hotkey, StartFailsWhenTheSessionCannotBeWatched)
{
    FakeKeyMonitor none;
    none.available = false;
    HotkeyMonitor m{none, {}, std::nullopt, 120};
    EXPECT_FALSE(m.start());
    EXPECT_FALSE(m.isRunning());
    EXPECT_TRUE(monitor.start()); // a second start of a running monitor
    EXPECT_EQ(keys.starts, 2);
}

#include "platform/SharedKeyMonitor.h"

#include <atomic>

namespace {

TEST(HotkeyMonitorLifetime, StartedTwiceItHasOneHandler)
{
    FakeKeyMonitor keys;
    SharedKeyMonitor shared{keys};
    HotkeyMonitor monitor{shared, {toggleKey}, std::nullopt, 120};
    int inputs = 0;
    monitor.onUserInput = [&] { ++inputs; };
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(monitor.start()); // as a retry does
    for (int k = 0; k < 5; ++k)
        keys.feed(click(1 + k));
    EXPECT_TRUE(testenv::waitFor([&] { return inputs >= 5; }, 2000));
    testenv::pumpFor(20);
    EXPECT_EQ(inputs, 5);
}

// A key released while the application quits: the shortcut monitor goes while the key
// monitor's thread still delivers events.
TEST(HotkeyMonitorLifetime, GoneWhileTheMonitorThreadDeliversEventsItIsNeverCalled)
{
    FakeKeyMonitor keys;
    SharedKeyMonitor shared{keys};
    std::atomic<int> delivered{0};
    ASSERT_TRUE(shared.start(&delivered, [&](const Event&) { ++delivered; }));
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        double at = 1;
        while (!done) {
            keys.feed(down(100, at));
            keys.feed(up(100, at + 0.01));
            at += 0.02;
        }
    });
    for (int i = 0; i < 200; ++i) {
        auto monitor = std::make_unique<HotkeyMonitor>(shared, QList<ShortcutBinding>{toggleKey},
                                                       std::nullopt, 120);
        ASSERT_TRUE(monitor->start());
        const int before = delivered;
        ASSERT_TRUE(testenv::waitFor([&] { return delivered > before + 2; }, 2000));
        monitor.reset(); // its handler goes with it, a call under way waited for
    }
    done = true;
    feeder.join();
    testenv::pumpFor(20); // calls posted before each went are dropped, not run
}

} // namespace
