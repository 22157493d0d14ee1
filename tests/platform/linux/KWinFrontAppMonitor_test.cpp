// services: kwin atspi
// The front application and the helper CLI's windows under a headless KWin, read through our
// scripts: real Wayland windows (the text-field peer, once more under another app id, a
// GTK 3 window) in front, named by private desktop entries.
#include "platform/linux/KWinFrontAppMonitor.h"
#include "platform/linux/KWinHelperDesk.h"
#include "platform/linux/KWinScript.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// Runs the front-application monitor and the helper's desk against a live KWin and checks that
// both name the same windows. SetUp writes desktop entries into a temporary directory, and the
// monitors and desks are given entries read from there, so ids and names do not depend on what is
// installed. A test opens or activates a window, then runs the event loop until the monitor has
// caught up, because the script's reports arrive over D-Bus. Only then are the notices and the
// desk's answers compared. This printer makes a failed comparison readable.
void PrintTo(const RunningApp& app, std::ostream* os)
{
    *os << app.pid << " " << app.bundleID.toStdString() << " (" << app.name.toStdString() << ")";
}

namespace {

// A remote keyboard that is always lent; the tests here send no keys.
class LentKeyboard : public RemoteKeyboard
{
public:
    State state() const override { return State::granted; }
    void request() override {}
    bool asksTheUser() const override { return false; }
    void sendKeysym(quint32, bool) override {}
};

// Creates the parent directories first, since QFile does not. The file is closed on return, so a
// process started afterwards reads the whole text. A failed ASSERT leaves only this function, not
// its caller.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The program name is set before the window is made, because GTK 3 takes a Wayland window's app id
// from it. It matches the name of the third desktop entry.
const char* gtk3Window = R"(import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, GLib
GLib.set_prgname('org.example.GtkThing')
w = Gtk.Window(title='gtk3-window')
w.add(Gtk.Entry())
w.connect('destroy', Gtk.main_quit)
w.show_all()
Gtk.main()
)";

struct KWinFront : ::testing::Test
{
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("kwin");
        ASSERT_TRUE(dir.isValid());
        // The peer's app id is the entry's id; the other one's is matched by StartupWMClass.
        writeFile(dir.filePath("applications/ombrix-text-field.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Field Peer\nName[ko]=필드 피어\n"
                  "Exec=true\n");
        writeFile(dir.filePath("applications/org.example.Other.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Other Field\n"
                  "StartupWMClass=ombrix-other-field\nExec=true\n");
        writeFile(dir.filePath("applications/org.example.GtkThing.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Gtk Thing\nExec=true\n");
    }

    // The Korean locale makes the choice of name visible: the first entry has a Name[ko] and is
    // reported by it, the others fall back to their plain Name.
    DesktopEntries entries() const
    {
        return DesktopEntries({dir.filePath("applications")}, QStringLiteral("ko_KR"));
    }

    QTemporaryDir dir;
    LentKeyboard keyboard;
};

RunningApp peerApp(qint64 pid)
{
    return {pid, QStringLiteral("ombrix-text-field"), QStringLiteral("필드 피어")};
}

// The window's own app id is ombrix-other-field; what is expected is the id of the entry whose
// StartupWMClass names it.
RunningApp otherApp(qint64 pid)
{
    return {pid, QStringLiteral("org.example.Other"), QStringLiteral("Other Field")};
}

TEST_F(KWinFront, ReportsTheActiveWindowAndEachNewApplication)
{
    KWinFrontAppMonitor monitor(nullptr, QDBusConnection::sessionBus(), entries());
    ASSERT_TRUE(monitor.isConnected());
    std::vector<RunningApp> notices;
    QObject::connect(&monitor, &FrontAppMonitor::applicationActivated,
                     [&](const RunningApp& app) { notices.push_back(app); });
    KWinHelperDesk desk(keyboard, QDBusConnection::sessionBus(), entries());

    TextFieldPeer peer;
    ASSERT_TRUE(peer.start());
    const RunningApp first = peerApp(peer.pid());
    // What a process that asks once gets: the front as the script first reports it.
    EXPECT_TRUE(testenv::waitFor([&] {
        // Each try builds a new monitor, so the answer has to come from that monitor's own first
        // report and not from anything heard earlier.
        return KWinFrontAppMonitor(nullptr, QDBusConnection::sessionBus(), entries())
                   .waitForFront() == first;
    }));
    EXPECT_TRUE(testenv::waitFor([&] { return monitor.frontmostApplication() == first; }))
        << monitor.frontmostApplication().value_or(RunningApp{}).bundleID.toStdString();
    EXPECT_EQ(monitor.frontCaption(), QStringLiteral("Text fields"));
    // back() on an empty vector is undefined, so this one has to stop the test.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), first);
    EXPECT_EQ(desk.frontApplication(), first);
    EXPECT_EQ(desk.frontTitle(), QStringLiteral("Text fields"));
    // Kept to compare window ids: it must differ once the other peer is in front, and be the same
    // again after the first is activated.
    const std::optional<quint64> firstWindow = desk.frontWindow();
    ASSERT_TRUE(firstWindow);

    TextFieldPeer other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMBRIX_TEXT_FIELD_APP_ID"), QStringLiteral("ombrix-other-field"));
    // Has to come before start, as a process gets its environment when it is started.
    other.raw().setProcessEnvironment(env);
    ASSERT_TRUE(other.start());
    const RunningApp second = otherApp(other.pid());
    EXPECT_TRUE(testenv::waitFor([&] { return monitor.frontmostApplication() == second; }));
    EXPECT_EQ(notices.back(), second);
    EXPECT_EQ(desk.frontApplication(), second);
    EXPECT_NE(desk.frontWindow(), firstWindow);

    const QList<RunningApp> running = desk.runningApplications();
    EXPECT_TRUE(running.contains(first));
    EXPECT_TRUE(running.contains(second));
    // contains would also pass if the application were listed twice.
    EXPECT_EQ(running.count(first), 1);

    // Brought forward through the script; the notice follows.
    ASSERT_TRUE(desk.activate(first));
    EXPECT_TRUE(testenv::waitFor([&] { return monitor.frontmostApplication() == first; }));
    EXPECT_EQ(notices.back(), first);
    EXPECT_EQ(desk.frontWindow(), firstWindow);
    // No window belongs to this application, so activate has to say no instead of claiming
    // success.
    EXPECT_FALSE(desk.activate({4242, QStringLiteral("org.example.NotRunning"), {}}));

    // A window of our own is in front, but it is no other application.
    QWidget own;
    own.setWindowTitle(QStringLiteral("Ours"));
    own.resize(300, 200);
    own.show();
    EXPECT_TRUE(testenv::waitFor([&] {
        const auto front = monitor.frontmostApplication();
        return front && front->pid == QCoreApplication::applicationPid();
    }));
    // The monitor does report our own window, as the wait above shows; it is FrontApp::from that
    // turns our own process away.
    EXPECT_FALSE(FrontApp::from(*monitor.frontmostApplication()));

    // The pill's window is never reported at all: the front stays what it was.
    ASSERT_TRUE(desk.activate(second));
    ASSERT_TRUE(testenv::waitFor([&] { return monitor.frontmostApplication() == second; }));
    // Counted only after the second peer's activation has come through, so that its notice is not
    // taken for one caused by the pill.
    const size_t before = notices.size();
    QWidget pill;
    pill.setWindowTitle(KWinScript::overlayCaption());
    pill.resize(300, 80);
    pill.show();
    // The desk sees the pill in front. Without this proof the monitor's silence could just mean
    // that the window had not appeared yet.
    ASSERT_TRUE(
        testenv::waitFor([&] { return desk.frontTitle() == KWinScript::overlayCaption(); }));
    // Time for a wrong report to arrive before the old front is checked.
    testenv::pumpFor(200);
    EXPECT_EQ(monitor.frontmostApplication(), second);
    EXPECT_EQ(notices.size(), before);
}

TEST_F(KWinFront, AGtk3WindowIsNamedByItsApplicationId)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    // A trial import tells whether the GTK 3 binding is there. execute also returns a value other
    // than 0 when python cannot be started or crashes.
    if (python.isEmpty() ||
        QProcess::execute(python, {"-c", "import gi; gi.require_version('Gtk', '3.0')"}) != 0)
        GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
    writeFile(dir.filePath("gtk3.py"), gtk3Window);
    // Loaded before the window exists, so the window must reach the monitor as a change of front.
    KWinFrontAppMonitor monitor(nullptr, QDBusConnection::sessionBus(), entries());
    QProcess gtk;
    gtk.start(python, {dir.filePath("gtk3.py")});
    ASSERT_TRUE(gtk.waitForStarted());
    // python runs the script directly, with no shell between, so the process id is also that of
    // the window's client.
    const RunningApp expected{gtk.processId(), QStringLiteral("org.example.GtkThing"),
                              QStringLiteral("Gtk Thing")};
    EXPECT_TRUE(
        testenv::waitFor([&] { return monitor.frontmostApplication() == expected; }, 10000));
    EXPECT_EQ(monitor.frontCaption(), QStringLiteral("gtk3-window"));
    // The script's main loop ends only when its window is destroyed, so the process is ended here
    // and waited for.
    gtk.kill();
    gtk.waitForFinished();
}

TEST_F(KWinFront, OnlyKWinMayReportAndTheScriptsGoWithUs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    TextFieldPeer peer;
    {
        // The inner block sets the monitor's lifetime: its end destroys the monitor, and the last
        // check looks for the script after that.
        KWinFrontAppMonitor monitor(nullptr, bus, entries());
        ASSERT_TRUE(KWinScript::loadedIn(bus, QStringLiteral("ombrix-front-app")));
        ASSERT_TRUE(peer.start());
        const RunningApp front = peerApp(peer.pid());
        ASSERT_TRUE(testenv::waitFor([&] { return monitor.frontmostApplication() == front; }));

        // Another client of the bus posing as the script is refused.
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
        // Addressed to our unique bus name and the path the real script reports to, so that the
        // sender is what differs. The path says ombrix_front_app where the script is
        // ombrix-front-app, because D-Bus paths allow no hyphens.
        QDBusMessage call = QDBusMessage::createMethodCall(
            bus.baseService(), QStringLiteral("/org/ombrix/KWinScript/ombrix_front_app"),
            QStringLiteral("org.ombrix.KWinScript"), QStringLiteral("call"));
        const QJsonObject fake{{"pid", 1}, {"caption", "fake"}, {"resourceClass", "org.fake"}};
        call.setArguments({QStringLiteral("front"),
                           QString::fromUtf8(QJsonDocument(fake).toJson(QJsonDocument::Compact))});
        // Asked without blocking: the answer comes from this thread's event loop.
        QDBusPendingCall pending = other.asyncCall(call, 5000);
        // 6000 ms outlasts the call's own limit of 5000, so even an unanswered call finishes here,
        // and then fails on the error name below.
        ASSERT_TRUE(testenv::waitFor([&] { return pending.isFinished(); }, 6000));
        const QDBusMessage reply = pending.reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        testenv::pumpFor(100);
        // The refusal must also have had no effect: had the report been taken, the front would now
        // be process 1.
        EXPECT_EQ(monitor.frontmostApplication(), front);
        // A named connection stays registered with Qt until it is disconnected by that name.
        QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));

        // A question of the helper's leaves no script behind.
        KWinHelperDesk desk(keyboard, bus, entries());
        // The title shows that the question was really put and answered; otherwise finding no
        // script afterwards would prove nothing.
        EXPECT_TRUE(desk.frontTitle());
        EXPECT_FALSE(KWinScript::loadedIn(
            bus, QStringLiteral("ombrix-helper-%1-1").arg(QCoreApplication::applicationPid())));
    }
    EXPECT_FALSE(KWinScript::loadedIn(bus, QStringLiteral("ombrix-front-app")));
}

} // namespace
