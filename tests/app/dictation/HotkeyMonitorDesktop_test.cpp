// services: x11 dbus atspi
// Global shortcuts on a real X server, pressed through XTest as a user would, with the text
// inserter's own paste going through the same server.
#include "app/dictation/HotkeyMonitor.h"
#include "app/dictation/TextInserter.h"
#include "platform/SystemClock.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/XInputKeyMonitor.h"
#include "platform/linux/XTestKeySender.h"

#include "FakeFrontAppMonitor.h"
#include "TestEnv.h"
#include "TextFieldPeer.h"
#include "XTestKeys.h"

#include <QThread>

#include <X11/keysym.h>

namespace {

// The id is random for each run, so the log callback recognises this binding by comparing with the
// constant itself, never by a fixed id.
const ShortcutBinding holdChord{QUuid::createUuid(), Shortcut(ModifierKeys::rightControl),
                                TriggerMode::hold};
const ShortcutBinding toggleF8{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};

struct Shortcuts : ::testing::Test
{
    // Shared with the XTestKeySender in the paste test, so that the key monitor can tell keys we
    // post from the user's. Members are initialised in declaration order, so this must stay above
    // keyMonitor, and keyMonitor above monitor.
    std::shared_ptr<OwnKeyPosts> posts = std::make_shared<OwnKeyPosts>();
    XInputKeyMonitor keyMonitor{posts};
    HotkeyMonitor monitor{keyMonitor, {holdChord, toggleF8}, std::nullopt, 120};
    XTestKeys user;
    QStringList log;
    bool offThread = false;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        ASSERT_TRUE(user.isOpen());
        // Both callbacks are set before start(), so no event can arrive without a handler. With
        // only two bindings, a start that isn't holdChord is logged as the toggle.
        monitor.onAction = [this](const ShortcutEngine::Action& a) {
            offThread |= QThread::currentThread() != qApp->thread();
            using K = ShortcutEngine::Action::Kind;
            log.append(a.kind == K::start ? (a.binding == holdChord ? "start hold" : "start toggle")
                       : a.kind == K::stop ? "stop"
                                           : "cancel");
        };
        monitor.onUserInput = [this] { log.append("input"); };
        ASSERT_TRUE(monitor.start());
    }
    // Waits for at least n entries, then hands over the whole log and leaves it empty for the next
    // step. A timeout isn't reported here: it shows up as a short list in the caller's comparison.
    QStringList until(qsizetype n)
    {
        testenv::waitFor([&] { return log.size() >= n; });
        return std::exchange(log, {});
    }
    // What arrived once the key monitor has seen all of our own posts come back.
    QStringList settled()
    {
        EXPECT_TRUE(testenv::waitFor([&] { return !posts->inFlight(systemUptime()); }));
        testenv::pumpFor(100); // queued notices, if any
        return std::exchange(log, {});
    }
    void holdFor(int ms) { testenv::pumpFor(ms); }
};

} // namespace

TEST_F(Shortcuts, HoldStartsAndStopsAShortHoldCancels)
{
    const quint8 ctrlR = user.keyCodeOf(XK_Control_R);
    user.press(ctrlR);
    // 300 ms is past the 0.2 s limit, so the release gives "stop"; the quick tap below gives
    // "cancel". Neither logs "input", as the modifier alone doesn't count as user input.
    holdFor(300);
    user.release(ctrlR);
    EXPECT_EQ(until(2), (QStringList{"start hold", "stop"}));
    user.tap(ctrlR); // released within 0.2 s
    EXPECT_EQ(until(2), (QStringList{"start hold", "cancel"}));
    EXPECT_FALSE(offThread);
}

TEST_F(Shortcuts, ToggleStartsAndStopsEscapeCancels)
{
    const quint8 f8 = user.keyCodeOf(XK_F8);
    user.tap(f8);
    user.tap(f8);
    // Each F8 press reports input before its action, so two taps make four entries.
    EXPECT_EQ(until(4), (QStringList{"input", "start toggle", "input", "stop"}));
    user.tap(f8);
    user.tap(user.keyCodeOf(XK_Escape));
    EXPECT_EQ(until(4), (QStringList{"input", "start toggle", "input", "cancel"}));
}

TEST_F(Shortcuts, SuspendedMeansNoAction)
{
    monitor.setSuspended(true);
    user.tap(user.keyCodeOf(XK_F8));
    user.tap(user.keyCodeOf(XK_Control_R));
    user.tap(user.keyCodeOf(XK_F8));
    // An action leaking through would take the second place, as in "input", "start toggle", and
    // fail the comparison. The Control_R tap adds nothing.
    EXPECT_EQ(until(2), (QStringList{"input", "input"}));
    monitor.setSuspended(false);
    user.tap(user.keyCodeOf(XK_F8));
    EXPECT_EQ(until(2), (QStringList{"input", "start toggle"}));
}

TEST_F(Shortcuts, OurOwnPasteIsInvisibleTheUsersKeysAndClicksClearTheMemory)
{
    OMBRIX_REQUIRE_SERVICE("atspi");
    TextFieldPeer peer;
    ASSERT_TRUE(peer.start());
    ClipboardPasteboard clipboard;
    XTestKeySender sender(posts);
    AtSpiAccessibility a11y;
    FakeFrontAppMonitor front;
    front.front = RunningApp{peer.pid(), "ombrix-text-field", "Text fields"};
    TextInserter inserter(clipboard, nullptr, sender, a11y, front);
    // Replaces the handler from SetUp, so it has to log as well as clear the memory.
    monitor.onUserInput = [&] {
        log.append("input");
        inserter.lastInsert.reset();
    };
    ASSERT_TRUE(peer.focus("line"));

    // The user still holds the hold chord while the text arrives: it is lifted and put back
    // without the monitor noticing either.
    const quint8 ctrlR = user.keyCodeOf(XK_Control_R);
    user.press(ctrlR);
    holdFor(250);
    EXPECT_EQ(inserter.insert("Hello."), TextInserter::Result::inserted);
    ASSERT_TRUE(peer.waitForText("line", "Hello."));
    inserter.sendKey(36, 0);
    // until(1) would return at once on "start hold", before echoes of our own posts could add a
    // wrong entry.
    EXPECT_EQ(settled(), QStringList{"start hold"});
    EXPECT_TRUE(inserter.lastInsert);
    user.release(ctrlR);
    EXPECT_EQ(until(1), QStringList{"stop"});

    user.tap(user.keyCodeOf(XK_a));
    ASSERT_EQ(until(1), QStringList{"input"});
    EXPECT_EQ(inserter.lastInsert, std::nullopt);

    // Filled again by hand because the key press cleared it; otherwise the check after the click
    // would pass without the click doing anything.
    inserter.lastInsert = TextInserter::LastInsert{qint32(peer.pid()), true};
    user.click(1);
    ASSERT_EQ(until(1), QStringList{"input"});
    EXPECT_EQ(inserter.lastInsert, std::nullopt);
}
