// services: x11
// The X11 key monitor, driven by XTest through a second connection as a user's keyboard.
#include "platform/SystemClock.h"
#include "platform/linux/XInputKeyMonitor.h"
#include "platform/linux/XTestKeySender.h"

#include "TestEnv.h"
#include "XTestKeys.h"

#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <sys/resource.h>

#include <X11/keysym.h>

namespace {

using Kind = KeyMonitor::Event::Kind;

// Collects what the monitor delivers. The handler runs on the monitor's thread while the test
// reads from its own, hence the lock. The handler keeps a pointer to this object, so the recorder
// has to outlive the monitor.
struct Recorder
{
    QMutex lock;
    QList<KeyMonitor::Event> events;
    // The name of the thread behind each event. take() leaves this list alone, so it still covers
    // events already taken.
    QStringList threads;
    KeyMonitor::Handler handler()
    {
        return [this](const KeyMonitor::Event& e) {
            QMutexLocker l(&lock);
            events.append(e);
            threads.append(QThread::currentThread()->objectName());
        };
    }
    // Hands over the events and empties the list in one step under the lock, so an event arriving
    // meanwhile lands in the next batch.
    QList<KeyMonitor::Event> take()
    {
        QMutexLocker l(&lock);
        return std::exchange(events, {});
    }
    // Waits for at least n events since the last take(). More may have come, so tests that need an
    // exact number compare the size afterwards.
    bool waitCount(qsizetype n)
    {
        return testenv::waitFor([&] {
            QMutexLocker l(&lock);
            return events.size() >= n;
        });
    }
};

struct Monitor : ::testing::Test
{
    // Shared between the monitor and a sender in the same test: through it the monitor can tell
    // the program's own key presses from the user's.
    std::shared_ptr<OwnKeyPosts> posts = std::make_shared<OwnKeyPosts>();
    Recorder rec;
    // Declared after rec, so it is destroyed first and its thread has no recorder to miss.
    std::unique_ptr<XInputKeyMonitor> monitor;
    XTestKeys keys;
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        ASSERT_TRUE(keys.isOpen());
        monitor = std::make_unique<XInputKeyMonitor>(posts);
        ASSERT_TRUE(monitor->start(&rec, rec.handler()));
    }
    // A key tapped and seen: the monitor has caught up with everything before it.
    void settle()
    {
        const quint8 f12 = keys.keyCodeOf(XK_F12);
        keys.tap(f12);
        // 111 is the code the monitor reports for F12, while keys.tap() takes the X keycode. The
        // release is awaited, so both halves of the tap are in the list.
        ASSERT_TRUE(testenv::waitFor([&] {
            QMutexLocker l(&rec.lock);
            return !rec.events.isEmpty() && rec.events.last().kind == Kind::keyUp &&
                   rec.events.last().keyCode == 111;
        }));
        // The last two events are the press and release of F12. They are dropped and the earlier
        // ones put back, so a test can still count what it caused itself.
        auto events = rec.take();
        events.removeLast();
        events.removeLast();
        rec.events = events;
    }
};

} // namespace

TEST_F(Monitor, KeysModifiersAndClicksArriveOnTheHotkeyThread)
{
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_TRUE(monitor->start(&rec, rec.handler())); // a second start changes nothing
    const quint8 ctrlR = keys.keyCodeOf(XK_Control_R);
    const quint8 z = keys.keyCodeOf(XK_z);
    // Expected in order: modifiers 2, Z down, Z up, modifiers 0, left click. A reported click of
    // button 3 would come fifth, ahead of the left one, and fail the check on events[4].
    keys.press(ctrlR);
    keys.tap(z);
    keys.release(ctrlR);
    keys.click(3); // not watched
    keys.click(1);
    ASSERT_TRUE(rec.waitCount(5));
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events[0].kind, Kind::modifiers);
    EXPECT_EQ(events[0].modifiers.rawValue, 2); // right Control
    EXPECT_EQ(events[1].kind, Kind::keyDown);
    EXPECT_EQ(events[1].keyCode, 6); // Z
    EXPECT_FALSE(events[1].isRepeat);
    EXPECT_EQ(events[2].kind, Kind::keyUp);
    EXPECT_EQ(events[3].modifiers.rawValue, 0);
    EXPECT_EQ(events[4].kind, Kind::leftMouseDown);
    EXPECT_LE(events[0].at, events[4].at);
    for (const QString& name : rec.threads)
        EXPECT_EQ(name, u"dev.ombrix.hotkey");
}

TEST_F(Monitor, OurOwnPostsAreInvisibleEvenAmongTheUsersKeys)
{
    // The sender gets the same record of posts as the monitor. With a separate one its key presses
    // would show up as the user's.
    XTestKeySender sender(posts);
    const quint8 shiftL = keys.keyCodeOf(XK_Shift_L);
    keys.press(shiftL); // the user holds Shift: the sender lifts it and puts it back
    ASSERT_TRUE(rec.waitCount(1));
    // Drops the user's own Shift press, so what follows is counted from zero.
    rec.take();
    sender.sendKey(9, EventFlags::command); // Control+V
    sender.sendKey(36, 0);                  // Return
    keys.release(shiftL);
    ASSERT_TRUE(rec.waitCount(1));
    // The Shift release may be in the list before a stray event of the sender is. After the F12
    // tap anything still under way has arrived, which makes the count of exactly one meaningful.
    settle();
    const auto events = rec.take();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, Kind::modifiers);
    EXPECT_EQ(events[0].modifiers.rawValue, 0);
    // Each post has been matched with its event. A leftover could make the monitor swallow a later
    // key of the user.
    EXPECT_FALSE(posts->inFlight(systemUptime()));
}

TEST_F(Monitor, AKeymapChangeIsFollowed)
{
    const quint8 f10 = keys.keyCodeOf(XK_F10);
    keys.remap(f10, XK_Super_L);
    // Gives the monitor time to take in the new map before the key is pressed. The same keycode
    // must now count as a modifier and no longer as F10.
    settle();
    keys.press(f10);
    keys.release(f10);
    ASSERT_TRUE(rec.waitCount(2));
    const auto events = rec.take();
    // The keymap belongs to the server, not to this connection, so it is put back for the tests
    // that follow.
    keys.remap(f10, XK_F10);
    EXPECT_EQ(events[0].kind, Kind::modifiers);
    EXPECT_EQ(events[0].modifiers.rawValue, 64); // left Command
}

// Two cases leave no reachable display. The other two mark the session as Wayland, which is enough
// to refuse even when DISPLAY names a working server.
TEST(MonitorStart, FailsWithoutAnX11Session)
{
    struct Case
    {
        const char* variable;
        const char* value;
    };
    for (const Case& c :
         {Case{"DISPLAY", ""}, Case{"DISPLAY", ":9999"}, Case{"WAYLAND_DISPLAY", "wayland-0"},
          Case{"XDG_SESSION_TYPE", "wayland"}}) {
        const QByteArray saved = qgetenv(c.variable);
        qputenv(c.variable, c.value);
        XInputKeyMonitor monitor(nullptr);
        EXPECT_FALSE(monitor.start(this, [](const KeyMonitor::Event&) {}))
            << c.variable << "=" << c.value;
        EXPECT_FALSE(monitor.isRunning());
        // A null array means the variable was unset. It is removed again, since an empty value is
        // not the same as none.
        if (saved.isNull())
            qunsetenv(c.variable);
        else
            qputenv(c.variable, saved);
    }
}

TEST(MonitorStart, QtsX11PlatformForcedInAWaylandSessionKeepsTheX11Road)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    qputenv("QT_QPA_PLATFORM", "xcb");
    {
        XInputKeyMonitor monitor(nullptr);
        EXPECT_TRUE(monitor.start(this, [](const KeyMonitor::Event&) {}));
    }
    for (const auto& [name, value] :
         {std::pair{"WAYLAND_DISPLAY", wayland}, std::pair{"QT_QPA_PLATFORM", platform}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

// The monitor's own connection when its X server goes away (a session ending under it): the
// process carries on (Xlib's default would end it with exit() from the monitor's thread,
// under the feet of the others), and the monitor stops listening instead of spinning on the
// dead socket.
TEST(MonitorStart, AServerThatGoesAwayEndsOnlyTheConnection)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty());
    QProcess server;
    // The server picks a free display itself and writes its number to descriptor 1 once it accepts
    // clients. A complete line is therefore both the address and the sign that it is ready: "7\n"
    // becomes ":7".
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(testenv::waitFor([&] { return server.canReadLine(); }, 10000));
    const QByteArray display = ":" + server.readLine().trimmed();

    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);
    XInputKeyMonitor monitor(nullptr);
    const bool started = monitor.start(&server, [](const KeyMonitor::Event&) {});
    // Put back before the assertion, so a failed start does not leave later tests pointing at this
    // server. The monitor needs the variable only while it connects.
    qputenv("DISPLAY", saved);
    ASSERT_TRUE(started);

    server.kill();
    server.waitForFinished();
    testenv::pumpFor(300); // the monitor's thread meets the closed socket
    // User plus system time of the whole process in milliseconds, all threads included, so a busy
    // monitor thread shows although it is not the one asking.
    const auto cpuMs = [] {
        rusage use{};
        ::getrusage(RUSAGE_SELF, &use);
        return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 +
               (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000;
    };
    const long before = cpuMs();
    testenv::pumpFor(500);
    // A spinning thread would burn close to 500 ms in the 500 ms window, an idle process next to
    // nothing. Half leaves room for a slow machine.
    EXPECT_LT(cpuMs() - before, 250) << "a thread spins on the dead connection";
    monitor.stop();
}
