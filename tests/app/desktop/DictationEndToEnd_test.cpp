// The whole road on a private desktop: the application with its real services (X11 keys,
// AT-SPI, the clipboard, PulseAudio with a test tone for a microphone) against the loopback
// gateway peer, dictating into the text-field peer through shortcuts pressed over XTest.
// services: x11 dbus atspi keyring pulse
#include "app/desktop/DesktopServices.h"
#include "app/history/HistoryController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include "ActiveWindow.h"
#include "GatewayPeer.h"
#include "GatewayPeerProcess.h"
#include "TestEnv.h"
#include "TextFieldPeer.h"
#include "XTestKeys.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

using Kind = DictationFlow::Status::Kind;
using Step = GatewayPeer::Step;

// A GTK 3 entry that prints each change of its text with the monotonic clock's time, and
// when it gets the focus. Through ctypes, so that GTK's own library is all it needs.
const char* gtk3Entry = R"(import ctypes, time
from ctypes import c_void_p, c_char_p, c_int
gtk = ctypes.CDLL('libgtk-3.so.0')
gobject = ctypes.CDLL('libgobject-2.0.so.0')
gtk.gtk_window_new.restype = c_void_p
gtk.gtk_entry_new.restype = c_void_p
gobject.g_signal_connect_data.argtypes = [c_void_p, c_char_p, c_void_p, c_void_p, c_void_p, c_int]
gtk.gtk_init(None, None)
w = gtk.gtk_window_new(0)
gtk.gtk_window_set_title(c_void_p(w), b'gtk3-entry')
e = gtk.gtk_entry_new()
gtk.gtk_container_add(c_void_p(w), c_void_p(e))
def changed(widget, data):
    print('TEXT %d' % (time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000), flush=True)
def focused(widget, event, data):
    print('FOCUS', flush=True)
    return 0
changed_cb = ctypes.CFUNCTYPE(None, c_void_p, c_void_p)(changed)
focused_cb = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p, c_void_p)(focused)
gobject.g_signal_connect_data(e, b'changed', ctypes.cast(changed_cb, c_void_p), None, None, 0)
gobject.g_signal_connect_data(e, b'focus-in-event', ctypes.cast(focused_cb, c_void_p), None, None, 0)
gtk.gtk_widget_show_all(c_void_p(w))
gtk.gtk_main()
)";

const ShortcutBinding toggleF8{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};
const ShortcutBinding holdCtrlR{QUuid::createUuid(), Shortcut(ModifierKeys::rightControl),
                                TriggerMode::hold};

struct EndToEnd : ::testing::Test
{
    GatewayPeer gateway;
    TextFieldPeer field;
    XTestKeys user;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        for (const char* s : {"x11", "dbus", "atspi", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        ASSERT_TRUE(gateway.listen());
        DefaultsStore::standard().setValue(Settings::serverURL.name, gateway.url().toString());
        Settings::shortcutBindings.set({toggleF8, holdCtrlR});
        Settings::showOverlay.set(false); // the pill has its own tests; keep the screen quiet

        ASSERT_TRUE(field.start());
        ASSERT_TRUE(field.set(QStringLiteral("line"), QString()));
        ASSERT_TRUE(field.focus(QStringLiteral("line")));

        desktop = std::make_unique<DesktopServices>();
        AppServices services = desktop->services();
        services.errorResetMs = 400;
        Settings::onboardingDone.set(true); // no first-run window over the field
        app = std::make_unique<AppDelegate>(services);
        app->launch();
        ASSERT_TRUE(testenv::waitFor([&] { return app->hotkey().isRunning(); }));
        ASSERT_TRUE(user.isOpen());
    }
    void TearDown() override
    {
        app.reset();
        desktop.reset();
    }

    void answerFinal(const char* text)
    {
        gateway.setScript(GatewayPeer::Script{{
            Step::awaitType("stop"),
            Step::text(QStringLiteral(R"({"type":"final","text":"%1","raw":"%1",)"
                                      R"("reason":"ok","totalMs":120})")
                           .arg(QString::fromUtf8(text))),
            Step::close(1000),
        }});
    }
    bool waitForStatus(Kind kind, int ms = 5000)
    {
        return testenv::waitFor([&] { return app->flow().status().kind == kind; }, ms);
    }
    int audioFrames(int connection) const
    {
        int n = 0;
        for (const auto& f : gateway.frames(connection))
            n += f.binary ? 1 : 0;
        return n;
    }
    static QJsonArray historyRows()
    {
        QFile file(HistoryController::fileURL());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    std::optional<GatewayPeer::Frame> frameOfType(int connection, const char* type) const
    {
        for (const auto& f : gateway.frames(connection))
            if (!f.binary && f.json().value("type") == QLatin1String(type))
                return f;
        return std::nullopt;
    }
};

TEST_F(EndToEnd, ToggleThenHoldDictateIntoTheFocusedField)
{
    const quint8 f8 = user.keyCodeOf(XK_F8);
    answerFinal("Hello world.");
    const qint64 pressedUs = gateway.nowUs();
    user.tap(f8);
    ASSERT_TRUE(waitForStatus(Kind::recording));
    // The microphone's tone streams in 100 ms chunks behind the start message.
    ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(1) >= 3; }));
    const auto start = frameOfType(1, "start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->json().value("sampleRate"), 16000);
    const qint64 firstAudioUs = [&] {
        for (const auto& f : gateway.frames(1))
            if (f.binary)
                return f.atUs;
        return qint64(0);
    }();

    const qint64 releasedUs = gateway.nowUs();
    user.tap(f8);
    // The event loop runs freely until the stop frame is in, so the timing is the road's own.
    ASSERT_TRUE(testenv::waitFor([&] { return frameOfType(1, "stop").has_value(); }));
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello world.")));
    const qint64 textUs = gateway.nowUs();
    const auto stop = frameOfType(1, "stop");
    ASSERT_TRUE(stop);
    for (const auto& f : gateway.frames(1))
        EXPECT_LE(f.atUs, stop->atUs) << "nothing follows the stop frame";
    ASSERT_TRUE(waitForStatus(Kind::idle));
    ASSERT_TRUE(app->flow().lastResult());
    EXPECT_EQ(app->flow().lastResult()->text, "Hello world.");
    // The history file holds the row, as inserted.
    const QJsonArray rows = historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("text"), "Hello world.");
    EXPECT_EQ(rows[0].toObject().value("raw"), "Hello world.");
    EXPECT_EQ(rows[0].toObject().value("inserted"), true);
    std::printf("[ timing ] key press -> first audio frame at the gateway: %.1f ms\n",
                (firstAudioUs - pressedUs) / 1000.0);
    std::printf("[ timing ] key tap -> stop frame at the gateway: %.1f ms\n",
                (stop->atUs - releasedUs) / 1000.0);
    std::printf("[ timing ] stop frame -> final text in the field: %.1f ms\n",
                (textUs - stop->atUs) / 1000.0);

    // Held: the release stops; the second sentence is spaced from the first.
    answerFinal("Hello world.");
    const quint8 ctrlR = user.keyCodeOf(XK_Control_R);
    user.press(ctrlR);
    ASSERT_TRUE(waitForStatus(Kind::recording));
    ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(2) >= 3; }));
    user.release(ctrlR);
    ASSERT_TRUE(
        field.waitForText(QStringLiteral("line"), QStringLiteral("Hello world. Hello world.")));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    const QJsonArray both = historyRows();
    ASSERT_EQ(both.size(), 2);
    for (const QJsonValue& row : both)
        EXPECT_EQ(row.toObject().value("text"), "Hello world.") << "each row is its dictation";

    // The menu copies the last result.
    app->statusMenu()->rebuild();
    QAction* copy = app->statusMenu()->findChild<QAction*>(QStringLiteral("copyResult"));
    ASSERT_TRUE(copy && copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(field.clipboard().value("text").toString(), "Hello world.");
}

// The road's timing over twenty held dictations into a GTK 3 entry: key press (over XTest) to
// the gateway connection open and to the first audio frame at the gateway, and the final
// frame (sent as the stop frame arrives) to the text in the entry. The gateway is the peer
// program in a process of its own, as a real one is: in this process it would share the
// event loop with the application. Printed, not checked: the machines are shared.
TEST_F(EndToEnd, TimingOverTwentyDictationsIntoAGtkEntry)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (python.isEmpty() ||
        QProcess::execute(python, {"-c", "import ctypes; ctypes.CDLL('libgtk-3.so.0')"}) != 0)
        GTEST_SKIP() << "python3 or GTK 3 is not installed";
    QTemporaryDir work;
    const QString log = work.filePath(QStringLiteral("gateway.log"));
    GatewayPeerProcess peer;
    ASSERT_TRUE(peer.start(log));
    DefaultsStore::standard().setValue(Settings::serverURL.name, peer.url());

    const QString script = work.filePath(QStringLiteral("entry.py"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gtk3Entry);
    }
    QProcess entry;
    QList<qint64> changedUs;
    bool focused = false;
    QObject::connect(&entry, &QProcess::readyReadStandardOutput, [&] {
        while (entry.canReadLine()) {
            const QByteArray line = entry.readLine().trimmed();
            if (line.startsWith("TEXT "))
                changedUs << line.mid(5).toLongLong();
            else if (line == "FOCUS")
                focused = true;
        }
    });
    entry.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    entry.start(python, {script});
    ASSERT_TRUE(entry.waitForStarted());
    ASSERT_TRUE(testenv::waitFor(
        [&] { return ActiveWindow::focusWindowOf(entry.processId()) && focused; }, 15000));

    using Event = GatewayPeerProcess::Event;
    const quint8 ctrlR = user.keyCodeOf(XK_Control_R);
    QList<double> openMs, audioMs, textMs;
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        const qsizetype changes = changedUs.size();
        const qint64 pressedUs = testenv::monotonicUs();
        user.press(ctrlR);
        // Held past the shortest hold that counts (a shorter one cancels): three chunks.
        ASSERT_TRUE(testenv::waitFor([&] { return peer.times(i, Event::audio).size() >= 3; }));
        openMs << (peer.times(i, Event::open).value(0) - pressedUs) / 1000.0;
        audioMs << (peer.times(i, Event::audio).value(0) - pressedUs) / 1000.0;
        user.release(ctrlR);
        ASSERT_TRUE(testenv::waitFor([&] { return changedUs.size() > changes; }));
        const QList<qint64> stopUs = peer.times(i, Event::stop);
        ASSERT_EQ(stopUs.size(), 1);
        textMs << (changedUs.at(changes) - stopUs.first()) / 1000.0;
        ASSERT_TRUE(waitForStatus(Kind::idle));
        testenv::pumpFor(50);
    }
    entry.kill();
    entry.waitForFinished();
    testenv::reportTiming("key press -> connection open", openMs);
    testenv::reportTiming("key press -> first audio frame", audioMs);
    testenv::reportTiming("final frame -> text in the GTK 3 entry", textMs);
}

TEST_F(EndToEnd, EscapeCancelsAndAnErrorFrameShowsTheErrorUntilTheReset)
{
    const quint8 f8 = user.keyCodeOf(XK_F8);
    gateway.setScript(GatewayPeer::Script{{Step::silence()}});
    user.tap(f8);
    ASSERT_TRUE(waitForStatus(Kind::recording));
    ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(1) >= 1; }));
    user.tap(user.keyCodeOf(XK_Escape));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return frameOfType(1, "cancel").has_value(); }));

    gateway.setScript(GatewayPeer::Script{{
        Step::awaitType("stop"),
        Step::text(R"({"type":"error","code":"overloaded","message":"busy"})"),
        Step::close(1000),
    }});
    user.tap(f8);
    ASSERT_TRUE(waitForStatus(Kind::recording));
    user.tap(f8);
    ASSERT_TRUE(waitForStatus(Kind::error));
    EXPECT_EQ(app->flow().status().text, localized("fail.failed"));
    app->statusMenu()->rebuild();
    EXPECT_EQ(app->statusMenu()->actions().first()->text(), localized("fail.failed"));
    EXPECT_EQ(*app->flow().lastFailureDetail(), "failed — server error overloaded: busy");
    ASSERT_TRUE(waitForStatus(Kind::idle, 3000)); // the shortened reset
    EXPECT_TRUE(field.text(QStringLiteral("line")).isEmpty());
}

} // namespace
