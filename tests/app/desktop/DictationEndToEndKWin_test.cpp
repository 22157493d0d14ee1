// The whole road in a Plasma Wayland session: the application with the services it gets
// there (the desktop's global shortcuts, its remote-desktop keyboard, the data-control
// clipboard, KWin's script for the window in front, AT-SPI) against the loopback gateway
// peer, dictating into Wayland fields (the Qt text-field peer, a GTK 3 entry) with shortcuts
// the test presses through a remote-desktop keyboard of its own, as a user's keyboard would.
// services: kwin atspi pulse
#include "app/desktop/DesktopServices.h"
#include "app/history/HistoryController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/SharedKeyMonitor.h"
#include "platform/linux/DataControlPasteboard.h"
#include "platform/linux/KWinScript.h"
#include "platform/linux/PortalRemoteKeyboard.h"
#include "platform/linux/PortalShortcutKeyMonitor.h"

#include "GatewayPeer.h"
#include "GatewayPeerProcess.h"
#include "PortalKeyboard.h"
#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

using Kind = DictationFlow::Status::Kind;
using Step = GatewayPeer::Step;
using M = ModifierKeys;

// Keysyms the user presses.
constexpr quint32 keyF8 = 0xffc5, keyH = 0x68;

const ShortcutBinding toggleF8{QUuid::createUuid(), Shortcut(100, {}), TriggerMode::toggle};
const ShortcutBinding holdCtrlAltH{QUuid::createUuid(),
                                   Shortcut(4, {M::leftControl, M::leftOption}), TriggerMode::hold};
const QList<quint32> holdKeys{PortalKeyboard::controlL, PortalKeyboard::altL, keyH};

// A GTK 3 Wayland entry that prints each change of its text with the monotonic clock's time,
// and when it gets the focus.
const char* gtk3Entry = R"(import sys, time, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk
w = Gtk.Window(title='gtk3-entry')
e = Gtk.Entry()
w.add(e)
def changed(entry):
    print('TEXT %d %s' % (time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000, entry.get_text()),
          flush=True)
e.connect('changed', changed)
e.connect('focus-in-event', lambda *_: print('FOCUS', flush=True) and False)
w.connect('destroy', Gtk.main_quit)
w.show_all()
Gtk.main()
)";

// The GTK 3 entry's process: its text as last reported, and when each change came.
class GtkEntry
{
public:
    QProcess process;
    QString text;
    QList<qint64> changedUs;
    bool focused = false;

    bool start(const QString& python, const QString& script)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                if (line.startsWith("TEXT ")) {
                    const QList<QByteArray> parts = line.mid(5).chopped(1).split(' ');
                    changedUs << parts.value(0).toLongLong();
                    text = QString::fromUtf8(line.mid(5).chopped(1)).section(u' ', 1);
                } else if (line.trimmed() == "FOCUS") {
                    focused = true;
                }
            }
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(python, {script});
        return process.waitForStarted() && testenv::waitFor([&] { return focused; }, 15000);
    }
    ~GtkEntry()
    {
        process.kill();
        process.waitForFinished();
    }
};

// The clipboard's text as any other client reads it (through data-control).
QString pasteboardText()
{
    QProcess paste;
    paste.start(QStringLiteral("wl-paste"), {"--no-newline", "--type", "text/plain"});
    paste.waitForFinished(5000);
    return QString::fromUtf8(paste.readAllStandardOutput());
}

bool copyText(const QString& text)
{
    // wl-copy forks a server that owns the selection until another client takes it.
    return QProcess::execute(QStringLiteral("wl-copy"), {"--type", "text/plain", text}) == 0 &&
           testenv::waitFor([&] { return pasteboardText() == text; });
}

// Whether the desktop's shortcut daemon counts any shortcut of the application's as active.
bool shortcutsActive()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/ombrix"),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("isActive"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

struct KWinEndToEnd : ::testing::Test
{
    GatewayPeer gateway;
    TextFieldPeer field;
    PortalKeyboard user;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<AppDelegate> app;
    HistoryController* history = nullptr;
    PortalShortcutKeyMonitor* shortcuts = nullptr;
    PortalRemoteKeyboard* appKeyboard = nullptr;
    QTemporaryDir work;

    void SetUp() override
    {
        for (const char* s : {"kwin", "atspi", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        // Each case starts from no settings and no history of an earlier one.
        QFile::remove(DefaultsStore::standardPath());
        QFile::remove(HistoryController::fileURL());
        ASSERT_TRUE(gateway.listen());
        DefaultsStore::standard().setValue(Settings::serverURL.name, gateway.url().toString());
        Settings::shortcutBindings.set({toggleF8, holdCtrlAltH});
        Settings::showOverlay.set(false);   // the pill has its own tests; keep the screen quiet
        Settings::onboardingDone.set(true); // no first-run window over the field
        ASSERT_TRUE(user.start()) << user.error().toStdString();
        // The first key of a new remote keyboard can be lost while the desktop sets the
        // device up: a Shift tap, which no field types, goes first.
        ASSERT_TRUE(user.tap({PortalKeyboard::shiftL}));
    }
    void TearDown() override
    {
        app.reset();
        desktop.reset();
    }

    // The application, once the desktop holds its shortcuts.
    void launch()
    {
        desktop = std::make_unique<DesktopServices>();
        AppServices services = desktop->services();
        services.errorResetMs = 400;
        // No account: the gateway peer asks for no token, and the road under test is the
        // desktop's, not the keyring's (whose reads, one at a time for the whole process, can
        // stall a start for the keyring's time-out).
        services.makeAccount = {};
        history = services.historyController;
        appKeyboard = dynamic_cast<PortalRemoteKeyboard*>(services.keyboard);
        ASSERT_TRUE(appKeyboard) << "a Plasma session types through its portal";
        auto* shared = dynamic_cast<SharedKeyMonitor*>(&services.keyMonitor);
        ASSERT_TRUE(shared);
        shortcuts = dynamic_cast<PortalShortcutKeyMonitor*>(&shared->watched());
        ASSERT_TRUE(shortcuts) << "a Plasma session's shortcuts come from its portal";
        app = std::make_unique<AppDelegate>(services);
        app->launch();
        ASSERT_TRUE(testenv::waitFor([&] { return app->hotkey().isRunning(); }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(shortcuts->refused(), QList<Shortcut>{});
        ASSERT_TRUE(testenv::waitFor(shortcutsActive)) << "the desktop holds the shortcuts";
    }
    // The desktop holds every shortcut session asked for (Escape's comes with a recording),
    // and the application has typed all of its paste chord. The desktop merges the
    // application's remote keyboard with the test's, and the test's calls block the thread the
    // application types on: a key tapped between the chord's V and its Control's release is
    // a Control chord to the desktop, which starts nothing.
    bool settle()
    {
        return testenv::waitFor(
            [&] { return shortcuts->settled() && !(appKeyboard && appKeyboard->typing()); }, 10000);
    }
    bool focusLine()
    {
        return field.start() && field.set(QStringLiteral("line"), QString()) &&
               field.focus(QStringLiteral("line"));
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
    ::testing::AssertionResult waitForStatus(Kind kind, int ms = 5000)
    {
        if (testenv::waitFor([&] { return app->flow().status().kind == kind; }, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "status " << int(app->flow().status().kind) << " "
               << app->flow().status().text.toStdString() << ", failure "
               << app->flow().lastFailureDetail().value_or(QString()).toStdString();
    }
    int audioFrames(int connection) const
    {
        int n = 0;
        for (const auto& f : gateway.frames(connection))
            n += f.binary ? 1 : 0;
        return n;
    }
    std::optional<GatewayPeer::Frame> frameOfType(int connection, const char* type) const
    {
        for (const auto& f : gateway.frames(connection))
            if (!f.binary && f.json().value("type") == QLatin1String(type))
                return f;
        return std::nullopt;
    }
    // One toggled dictation, answered with `text`: F8 starts it, F8 again once three chunks
    // streamed stops it.
    void toggleDictation(const char* text, int connection)
    {
        answerFinal(text);
        ASSERT_TRUE(user.tap({keyF8}));
        ASSERT_TRUE(waitForStatus(Kind::recording));
        ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(connection) >= 3; }));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(user.tap({keyF8}));
        ASSERT_TRUE(testenv::waitFor([&] { return frameOfType(connection, "stop").has_value(); }));
    }
    // One held dictation: the keys are let go once three chunks streamed.
    void holdDictation(const char* text, int connection)
    {
        answerFinal(text);
        for (quint32 k : holdKeys)
            ASSERT_TRUE(user.key(k, true));
        const bool recording = waitForStatus(Kind::recording) &&
                               testenv::waitFor([&] { return audioFrames(connection) >= 3; });
        for (auto it = holdKeys.crbegin(); it != holdKeys.crend(); ++it)
            ASSERT_TRUE(user.key(*it, false));
        ASSERT_TRUE(recording);
        ASSERT_TRUE(testenv::waitFor([&] { return frameOfType(connection, "stop").has_value(); }));
    }
    static QJsonArray historyRows()
    {
        QFile file(HistoryController::fileURL());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    static QString python()
    {
        const QString python =
            QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
        if (python.isEmpty() ||
            QProcess::execute(python, {"-c", "import gi; gi.require_version('Gtk', '3.0')"}) != 0)
            return {};
        return python;
    }
    QString writeScript(const char* name, const char* text)
    {
        const QString path = work.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
};

TEST_F(KWinEndToEnd, ToggleThenHoldDictateIntoTheQtFieldAndTheClipboardComesBack)
{
    ASSERT_TRUE(focusLine());
    ASSERT_NO_FATAL_FAILURE(launch());
    // The user's clipboard, owned by the field's application.
    ASSERT_TRUE(field.copy(QStringLiteral("mine"), false));
    ASSERT_TRUE(testenv::waitFor([&] { return pasteboardText() == "mine"; }));

    ASSERT_NO_FATAL_FAILURE(toggleDictation("Hello world.", 1));
    const auto start = frameOfType(1, "start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->json().value("sampleRate"), 16000);
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello world.")));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    ASSERT_TRUE(app->flow().lastResult());
    EXPECT_EQ(app->flow().lastResult()->text, "Hello world.");
    EXPECT_TRUE(testenv::waitFor([&] { return pasteboardText() == "mine"; }))
        << "the user's clipboard is back after the paste";

    // Held: the release stops; the second sentence is spaced from the first.
    ASSERT_NO_FATAL_FAILURE(holdDictation("Hello world.", 2));
    ASSERT_TRUE(
        field.waitForText(QStringLiteral("line"), QStringLiteral("Hello world. Hello world.")));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    EXPECT_TRUE(testenv::waitFor([&] { return pasteboardText() == "mine"; }));
    const QJsonArray rows = historyRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& row : rows) {
        EXPECT_EQ(row.toObject().value("text"), "Hello world.") << "each row is its dictation";
        EXPECT_EQ(row.toObject().value("inserted"), true);
    }
}

TEST_F(KWinEndToEnd, EscapeAbandonsARecordingAndGoesBackToTheField)
{
    ASSERT_TRUE(focusLine());
    ASSERT_NO_FATAL_FAILURE(launch());
    gateway.setScript(GatewayPeer::Script{{Step::silence()}});
    ASSERT_TRUE(user.tap({keyF8}));
    ASSERT_TRUE(waitForStatus(Kind::recording));
    ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(1) >= 1; }));
    ASSERT_TRUE(settle()); // the desktop holds Escape now
    ASSERT_TRUE(user.tap({PortalKeyboard::escape}));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    ASSERT_TRUE(testenv::waitFor([&] { return frameOfType(1, "cancel").has_value(); }));
    EXPECT_FALSE(frameOfType(1, "stop"));
    EXPECT_TRUE(historyRows().isEmpty());

    // Escape is the applications' again, and the shortcut starts the next dictation.
    ASSERT_TRUE(settle());
    ASSERT_NO_FATAL_FAILURE(toggleDictation("Hello.", 2));
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello.")));
}

TEST_F(KWinEndToEnd, APasswordFieldIsRefused)
{
    ASSERT_TRUE(field.start());
    ASSERT_TRUE(field.set(QStringLiteral("password"), QStringLiteral("pw")));
    ASSERT_TRUE(field.focus(QStringLiteral("password")));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(copyText(QStringLiteral("mine")));

    ASSERT_NO_FATAL_FAILURE(toggleDictation("secret", 1));
    ASSERT_TRUE(waitForStatus(Kind::error));
    EXPECT_EQ(app->flow().status().text, localized("hist.savedSecure"));
    testenv::pumpFor(300);
    EXPECT_EQ(field.text(QStringLiteral("password")), "pw") << "nothing is pasted";
    EXPECT_EQ(pasteboardText(), "mine") << "the clipboard is not touched";
    // The row is in the menu for this run, never in the file.
    ASSERT_EQ(history->history().entries().size(), 1);
    EXPECT_TRUE(history->history().entries().first().memoryOnly);
    EXPECT_FALSE(history->history().entries().first().inserted);
    EXPECT_TRUE(historyRows().isEmpty());
}

TEST_F(KWinEndToEnd, ThePillShowsWhileTheFieldKeepsTheFocus)
{
    Settings::showOverlay.set(true);
    ASSERT_TRUE(focusLine());
    ASSERT_NO_FATAL_FAILURE(launch());
    const auto pillShown = [] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->title() == KWinScript::overlayCaption() && w->isVisible())
                return true;
        return false;
    };
    answerFinal("Hello.");
    ASSERT_TRUE(user.tap({keyF8}));
    ASSERT_TRUE(waitForStatus(Kind::recording));
    ASSERT_TRUE(testenv::waitFor(pillShown));
    ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(1) >= 3; }));
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr) << "none of our windows has the focus";
    const auto front = desktop->services().frontApp.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, field.pid());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(user.tap({keyF8}));
    // The paste reaches the field the pill left the focus with.
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello.")));
    ASSERT_TRUE(waitForStatus(Kind::idle));
}

TEST_F(KWinEndToEnd, TheModeFollowsTheFrontApplicationsDesktopEntry)
{
    // The editor's desktop entry is a developer tool's; it names the window's app id.
    const QString applications =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    {
        QFile entry(applications + QStringLiteral("/code.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Code Editor\n"
                    "StartupWMClass=ombrix-editor-field\nExec=true\n");
    }
    ASSERT_TRUE(focusLine());
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(toggleDictation("Hello.", 1));
    ASSERT_TRUE(field.waitForText(QStringLiteral("line"), QStringLiteral("Hello.")));
    EXPECT_EQ(frameOfType(1, "start")->json().value("mode"), "daily");
    ASSERT_TRUE(waitForStatus(Kind::idle));

    TextFieldPeer editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMBRIX_TEXT_FIELD_APP_ID"), QStringLiteral("ombrix-editor-field"));
    editor.raw().setProcessEnvironment(env);
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus(QStringLiteral("line")));
    ASSERT_TRUE(testenv::waitFor([&] {
        const auto front = desktop->services().frontApp.frontmostApplication();
        return front && front->pid == editor.pid();
    }));
    ASSERT_NO_FATAL_FAILURE(toggleDictation("Hello.", 2));
    ASSERT_TRUE(editor.waitForText(QStringLiteral("line"), QStringLiteral("Hello.")));
    EXPECT_EQ(frameOfType(2, "start")->json().value("mode"), "dev");
}

TEST_F(KWinEndToEnd, AGtkEntryGetsTheTextSpacedAndTheClipboardComesBack)
{
    const QString py = python();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
    GtkEntry entry;
    ASSERT_TRUE(entry.start(py, writeScript("entry.py", gtk3Entry)));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(copyText(QStringLiteral("mine")));

    ASSERT_NO_FATAL_FAILURE(toggleDictation("Hello world.", 1));
    ASSERT_TRUE(testenv::waitFor([&] { return entry.text == "Hello world."; }));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    EXPECT_TRUE(testenv::waitFor([&] { return pasteboardText() == "mine"; }));
    ASSERT_NO_FATAL_FAILURE(holdDictation("Hello world.", 2));
    ASSERT_TRUE(testenv::waitFor([&] { return entry.text == "Hello world. Hello world."; }));
    ASSERT_TRUE(waitForStatus(Kind::idle));
    EXPECT_TRUE(testenv::waitFor([&] { return pasteboardText() == "mine"; }));
}

// A terminal is told from its desktop entry (no field role to read): the text goes through
// the primary selection and Shift+Insert, which the shell reads as typed text (Control+V
// would reach it as a control character), and the user's primary selection and clipboard
// are theirs again afterwards.
TEST_F(KWinEndToEnd, AKonsoleShellGetsTheTextThroughThePrimarySelection)
{
    const QString konsole = QStandardPaths::findExecutable(QStringLiteral("konsole"));
    if (konsole.isEmpty())
        GTEST_SKIP() << "konsole is not installed";
    // The shell hands each byte on as it comes (no line to wait for, no echo), to a file.
    const QString typed = work.filePath(QStringLiteral("typed"));
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.start(konsole, {"--separate", "--nofork", "-e", "sh", "-c",
                             QStringLiteral("stty raw -echo; exec cat > '%1'").arg(typed)});
    ASSERT_TRUE(terminal.waitForStarted());
    const auto closeTerminal = qScopeGuard([&] {
        terminal.kill();
        terminal.waitForFinished();
    });
    ASSERT_TRUE(testenv::waitFor([&] { return QFile::exists(typed); }, 15000))
        << "the terminal's shell runs";
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(testenv::waitFor(
        [&] {
            const auto front = desktop->services().frontApp.frontmostApplication();
            return front && front->pid == terminal.processId();
        },
        10000))
        << "the terminal is in front";
    EXPECT_EQ(desktop->services().frontApp.frontmostApplication()->bundleID, "org.kde.konsole");

    DataControlPasteboard primary(DataControlPasteboard::Selection::primary);
    ASSERT_TRUE(primary.available());
    primary.setText(QStringLiteral("my selection"));
    ASSERT_TRUE(testenv::waitFor([&] { return primary.text() == "my selection"; }));
    ASSERT_TRUE(copyText(QStringLiteral("mine")));

    ASSERT_NO_FATAL_FAILURE(toggleDictation("Hello world.", 1));
    const auto readTyped = [&] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(testenv::waitFor([&] { return readTyped() == "Hello world."; }))
        << "typed: " << readTyped().toHex().toStdString();
    ASSERT_TRUE(waitForStatus(Kind::idle));
    EXPECT_TRUE(testenv::waitFor([&] { return primary.text() == "my selection"; }))
        << "the user's primary selection is back after the paste";
    EXPECT_TRUE(testenv::waitFor([&] { return pasteboardText() == "mine"; }))
        << "the user's clipboard is back after the paste";
    testenv::pumpFor(300);
    EXPECT_EQ(readTyped(), "Hello world.") << "one paste, nothing typed after it";
}

// The road's timing over ten toggled dictations into a GTK 3 entry: key press (through the
// desktop's shortcut) to the gateway connection open, and the final frame (sent as the stop
// frame arrives) to the text in the entry. The gateway is the peer program in a process of
// its own, as a real one is. Printed, not checked: the machines are shared.
TEST_F(KWinEndToEnd, TimingOverTenDictationsIntoAGtkEntry)
{
    const QString py = python();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
    const QString log = work.filePath(QStringLiteral("gateway.log"));
    GatewayPeerProcess peer;
    ASSERT_TRUE(peer.start(log));
    DefaultsStore::standard().setValue(Settings::serverURL.name, peer.url());

    GtkEntry entry;
    ASSERT_TRUE(entry.start(py, writeScript("entry.py", gtk3Entry)));
    ASSERT_NO_FATAL_FAILURE(launch());

    using Event = GatewayPeerProcess::Event;
    QList<double> openMs, textMs;
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        const qsizetype changes = entry.changedUs.size();
        const qint64 pressedUs = testenv::monotonicUs();
        ASSERT_TRUE(user.tap({keyF8}));
        ASSERT_TRUE(testenv::waitFor([&] { return peer.times(i, Event::audio).size() >= 3; }))
            << "status " << int(app->flow().status().kind) << ", opened "
            << peer.times(i, Event::open).size() << ", audio "
            << peer.times(i, Event::audio).size();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(user.tap({keyF8}));
        openMs << (peer.times(i, Event::open).value(0) - pressedUs) / 1000.0;
        ASSERT_TRUE(testenv::waitFor([&] { return entry.changedUs.size() > changes; }));
        const QList<qint64> stopUs = peer.times(i, Event::stop);
        ASSERT_EQ(stopUs.size(), 1);
        textMs << (entry.changedUs.at(changes) - stopUs.first()) / 1000.0;
        ASSERT_TRUE(waitForStatus(Kind::idle));
        ASSERT_TRUE(settle());
    }
    testenv::reportTiming("key press -> connection open", openMs);
    testenv::reportTiming("final frame -> text in the GTK 3 entry", textMs);
}

} // namespace
