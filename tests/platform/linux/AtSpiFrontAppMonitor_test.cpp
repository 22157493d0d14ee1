// services: mutter atspi
// The front application of a GNOME Wayland session from the accessibility bus: a GTK 3
// window (window events), a GTK 4 one (only its frame's active state) and one that exposes no
// accessibility, each given the focus by mutter as it opens.
#include "platform/linux/AtSpiFrontAppMonitor.h"

#include "MutterSessionPeer.h"
#include "TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

struct FrontOnMutter : ::testing::Test
{
    MutterSessionPeer session;
    QTemporaryDir apps;
    std::list<QProcess> windows;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("mutter");
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.startSession());
        QFile entry(apps.filePath("org.example.ProbeThree.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Probe Three\nExec=true\n"
                    "StartupWMClass=probe-three\n");
    }
    void TearDown() override
    {
        for (QProcess& p : windows) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    // Opens a GTK window of the given version; accessibility off: its bridge is not loaded.
    qint64 open(const QString& version, const QString& name, bool accessible = true)
    {
        QProcess& p = windows.emplace_back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!accessible)
            env.insert("NO_AT_BRIDGE", "1");
        env.insert("GTK_A11Y", accessible ? "atspi" : "none");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/gtk-window"), {version, name});
        if (!p.waitForStarted() || !testenv::waitFor(
                                       [&] {
                                           p.waitForReadyRead(10);
                                           return p.canReadLine();
                                       },
                                       10000))
            return 0;
        return p.processId();
    }
};

} // namespace

TEST_F(FrontOnMutter, FollowsGtk3AndGtk4WindowsAndNoneWithoutAccessibility)
{
    AtSpiFrontAppMonitor monitor(nullptr, DesktopEntries({apps.path()}));
    QList<RunningApp> activated;
    QObject::connect(&monitor, &FrontAppMonitor::applicationActivated,
                     [&](const RunningApp& app) { activated.append(app); });

    // Asked before any event: the active window is searched for.
    const qint64 three = open("3", "probe-three");
    ASSERT_NE(three, 0);
    ASSERT_TRUE(testenv::waitFor([&] {
        const auto front = monitor.frontmostApplication();
        return front && front->pid == three;
    }));
    // Named from its desktop entry through the program's name.
    EXPECT_EQ(monitor.frontmostApplication(),
              (RunningApp{three, "org.example.ProbeThree", "Probe Three"}));

    // GTK 4 says only that its frame became active.
    const qint64 four = open("4", "probe-four");
    ASSERT_NE(four, 0);
    ASSERT_TRUE(testenv::waitFor([&] {
        const auto front = monitor.frontmostApplication();
        return front && front->pid == four;
    }));
    EXPECT_EQ(monitor.frontmostApplication()->bundleID, "probe-four"); // no entry: its name
    ASSERT_TRUE(testenv::waitFor([&] {
        return std::any_of(activated.cbegin(), activated.cend(),
                           [&](const RunningApp& app) { return app.pid == four; });
    }));

    // An application without accessibility tells nothing: once the last window known to be
    // active lost it, there is no front application, never a stale one.
    const qint64 hidden = open("3", "probe-hidden", false);
    ASSERT_NE(hidden, 0);
    EXPECT_TRUE(testenv::waitFor([&] { return !monitor.frontmostApplication(); }));
}
