// services: kwin atspi
// The pill in a Plasma Wayland session: with KWin's window policy the field in front keeps
// its keyboard focus while the pill shows, and the pill sits above everything at the bottom
// centre of the screen, off the taskbar.
#include "app/overlay/OverlayPanel.h"
#include "app/overlay/RecordingOverlay.h"
#include "platform/Clock.h"
#include "platform/DisplayOptions.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/KWinFrontAppMonitor.h"
#include "platform/linux/KWinOverlayWindowPolicy.h"
#include "platform/linux/KWinScript.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// What KWin knows of the pill's window, asked through a script of the test's own.
QJsonObject pillWindow()
{
    std::optional<QString> answer;
    KWinScript script(QDBusConnection::sessionBus(), QStringLiteral("ombrix-test-pill"),
                      [&](const QString&, const QString& payload) {
                          answer = payload;
                          return QString();
                      });
    const bool loaded = script.load(QStringLiteral(R"(
var found = null;
var all = workspace.clientList();
for (var i = 0; i < all.length; ++i)
    if (ombrixOverlay(all[i]))
        found = { x: all[i].x, y: all[i].y, width: all[i].width, height: all[i].height,
                  keepAbove: all[i].keepAbove, skipTaskbar: all[i].skipTaskbar,
                  active: all[i].active, pointerX: workspace.cursorPos.x,
                  pointerY: workspace.cursorPos.y };
ombrixCall("pill", found ? JSON.stringify(found) : "");
)"));
    if (!loaded || !testenv::waitFor([&] { return answer.has_value(); }))
        return {};
    return QJsonDocument::fromJson(answer->toUtf8()).object();
}

struct KWinPill : ::testing::Test
{
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("kwin");
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
        ASSERT_TRUE(peer.start());
        ASSERT_TRUE(peer.focus(QStringLiteral("line")));
        ASSERT_TRUE(testenv::waitFor([&] { return focusIsInThePeer(); }, 10000));
    }

    // The accessibility bus's focused element, followed as the application does it: in the
    // front window's application, which KWin names.
    bool focusIsInThePeer()
    {
        const auto element = a11y.focusedElement(Accessibility::callDeadline());
        return element && a11y.processId(*element, Accessibility::callDeadline()) == peer.pid() &&
               monitor.frontmostApplication() && monitor.frontmostApplication()->pid == peer.pid();
    }

    TextFieldPeer peer;
    KWinFrontAppMonitor monitor;
    AtSpiAccessibility a11y{[this]() -> std::optional<qint64> {
        const auto front = monitor.frontmostApplication();
        return front ? std::optional<qint64>(front->pid) : std::nullopt;
    }};
    std::optional<KWinOverlayWindowPolicy> policy{std::in_place};
    MainThreadClock clock;
    FixedDisplayOptions options;
    RecordingOverlay overlay{clock, options, {[] { return true; }, [] { return 120.0; }}};
};

TEST_F(KWinPill, TheFieldKeepsTheFocusWhileThePillShows)
{
    ASSERT_TRUE(policy->isConnected());
    overlay.setWindowPolicy(&*policy);
    overlay.show(true, QStringLiteral("Developer"), false);
    ASSERT_TRUE(testenv::waitFor([&] {
        return overlay.model() && overlay.model()->shown() && overlay.panel()->windowHandle() &&
               overlay.panel()->windowHandle()->isExposed();
    }));
    // Placed as on X11: the headless screen is 1280 × 800 with no panels, 44 points above the
    // bottom edge.
    QJsonObject pill;
    EXPECT_TRUE(testenv::waitFor([&] {
        pill = pillWindow();
        return pill.value(u"y").toInt() == 800 - 44 - 80;
    })) << QJsonDocument(pill).toJson().toStdString();
    EXPECT_EQ(pill.value(u"x").toInt(), (1280 - 560) / 2);
    EXPECT_TRUE(pill.value(u"keepAbove").toBool());
    EXPECT_TRUE(pill.value(u"skipTaskbar").toBool());
    EXPECT_FALSE(pill.value(u"active").toBool());

    overlay.showNotice(QStringLiteral("Saved"), true, 2);
    testenv::pumpFor(200);
    EXPECT_TRUE(focusIsInThePeer());
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    // Shown again after it was hidden: a new window for KWin, kept out of the way again.
    overlay.panel()->orderOut();
    ASSERT_TRUE(testenv::waitFor([&] { return pillWindow().isEmpty(); }));
    overlay.showError(QStringLiteral("Sign in to start dictating."));
    ASSERT_TRUE(testenv::waitFor([&] { return !pillWindow().isEmpty(); }));
    testenv::pumpFor(200);
    EXPECT_TRUE(focusIsInThePeer());
}

const char* gtk3Entry = R"(import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk
w = Gtk.Window(title='gtk3-entry')
e = Gtk.Entry()
w.add(e)
w.connect('destroy', Gtk.main_quit)
w.show_all()
e.grab_focus()
Gtk.main()
)";

TEST_F(KWinPill, AGtk3FieldKeepsTheFocusToo)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (python.isEmpty() ||
        QProcess::execute(python, {"-c", "import gi; gi.require_version('Gtk', '3.0')"}) != 0)
        GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("entry.py")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(gtk3Entry);
    script.close();
    QProcess gtk;
    gtk.start(python, {script.fileName()});
    ASSERT_TRUE(gtk.waitForStarted());
    const auto focusInGtk = [&] {
        const auto element = a11y.focusedElement(Accessibility::callDeadline());
        return element &&
               a11y.processId(*element, Accessibility::callDeadline()) == gtk.processId() &&
               a11y.role(*element, Accessibility::callDeadline()) == Accessibility::Role::other;
    };
    ASSERT_TRUE(testenv::waitFor(focusInGtk, 10000));

    overlay.setWindowPolicy(&*policy);
    overlay.show(false, std::nullopt, false);
    ASSERT_TRUE(testenv::waitFor([&] { return !pillWindow().isEmpty(); }));
    testenv::pumpFor(200);
    EXPECT_TRUE(focusInGtk());
    EXPECT_FALSE(pillWindow().value(u"active").toBool());

    // The field's window goes while the pill shows: KWin gives the pill the focus (next in its
    // focus chain) as it takes the window down, and the focus goes on to the window before.
    gtk.kill();
    gtk.waitForFinished();
    EXPECT_TRUE(testenv::waitFor([&] { return focusIsInThePeer(); }, 5000));
    EXPECT_FALSE(pillWindow().value(u"active").toBool());
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
}

TEST_F(KWinPill, ThePillGoesWhereThePointerIsForKWin)
{
    // The frame the application computed is for a pointer it cannot see; KWin's pointer wins.
    OverlayPanel panel(*policy);
    panel.place(QRect(0, 0, 560, 80),
                [](QPoint pointer) { return QRect(pointer.x() / 2, 300, 560, 80); });
    panel.orderFront();
    QJsonObject pill;
    EXPECT_TRUE(testenv::waitFor([&] {
        pill = pillWindow();
        return pill.value(u"y").toInt() == 300;
    })) << QJsonDocument(pill).toJson().toStdString();
    EXPECT_EQ(pill.value(u"x").toInt(), pill.value(u"pointerX").toInt() / 2);
}

TEST_F(KWinPill, TheScriptGoesWithThePolicy)
{
    EXPECT_TRUE(
        KWinScript::loadedIn(QDBusConnection::sessionBus(), QStringLiteral("ombrix-overlay")));
    // A second one in the same process leaves the first its script.
    std::optional<KWinOverlayWindowPolicy> second{std::in_place};
    EXPECT_TRUE(second->isConnected());
    EXPECT_TRUE(
        KWinScript::loadedIn(QDBusConnection::sessionBus(), QStringLiteral("ombrix-overlay-2")));
    second.reset();
    EXPECT_TRUE(
        KWinScript::loadedIn(QDBusConnection::sessionBus(), QStringLiteral("ombrix-overlay")));
    policy.reset();
    EXPECT_FALSE(
        KWinScript::loadedIn(QDBusConnection::sessionBus(), QStringLiteral("ombrix-overlay")));
}

} // namespace
