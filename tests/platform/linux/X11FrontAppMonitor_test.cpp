// services: x11
// The front application under Xvfb. Xvfb runs no window manager, so the test plays its part:
// it creates windows with the hints a window manager reads and sets _NET_ACTIVE_WINDOW.
#include "platform/linux/X11FrontAppMonitor.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The window manager's side: windows with hints, and the active-window property.
class FakeWindowManager
{
public:
    FakeWindowManager()
    {
        c = xcb_connect(nullptr, nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~FakeWindowManager() { xcb_disconnect(c); }

    // Creates an unmapped 10x10 input-only window: nothing has to be drawn, since the monitor is
    // fed by the properties alone. A pid of 0 leaves _NET_WM_PID off, and an empty gtkId leaves
    // _GTK_APPLICATION_ID off.
    xcb_window_t window(qint64 pid, const QByteArray& instance, const QByteArray& cls,
                        const QByteArray& gtkId = {})
    {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (pid) {
            const uint32_t p = uint32_t(pid);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                                32, 1, &p);
        }
        // WM_CLASS holds two strings, instance then class, each ended by a NUL. "gtk" and "Gtk"
        // become the 8 bytes gtk\0Gtk\0, so the last NUL has to be part of the counted size.
        const QByteArray wmClass = instance + '\0' + cls + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.constData());
        if (!gtkId.isEmpty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_GTK_APPLICATION_ID"),
                                atom("UTF8_STRING"), 8, uint32_t(gtkId.size()), gtkId.constData());
        // xcb queues requests on the client side. Without the flush the monitor's separate
        // connection could be told of a window the server has not created yet.
        xcb_flush(c);
        return w;
    }

    // Writes the property on the root window, where a window manager announces the active window.
    // The monitor hears of it as a property change.
    void activate(xcb_window_t w)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_flush(c);
    }

private:
    // Costs a round trip to the server. The 0 asks for the atom to be created if no client has
    // used the name yet, and the reply is malloc'ed by xcb, so it is freed here.
    xcb_atom_t atom(const char* name)
    {
        auto* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        free(r);
        return a;
    }

    xcb_connection_t* c;
    xcb_window_t root;
};

// ASSERT_TRUE leaves only this function: a failed open marks the test as failed, but the caller
// goes on. The parent folder is made first for entries such as vendor/tool.desktop.
void writeEntry(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A process of its own, with GIO's launch variables, whose pid a window can carry.
struct LaunchedProcess
{
    QProcess process;
    // With launchedDirectly the variable carries the shell's own pid ($$), and exec keeps that pid
    // for sleep, so it equals process.processId(). Otherwise it says 1, a process other than this
    // one, as if the variables had come down from an ancestor.
    LaunchedProcess(const QString& desktopFile, bool launchedDirectly)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GIO_LAUNCHED_DESKTOP_FILE", desktopFile);
        process.setProcessEnvironment(env);
        // GIO names the launched process by pid; an inherited variable names its ancestor.
        process.start("sh",
                      {"-c", launchedDirectly ? "GIO_LAUNCHED_DESKTOP_FILE_PID=$$ exec sleep 60"
                                              : "GIO_LAUNCHED_DESKTOP_FILE_PID=1 exec sleep 60"});
        process.waitForStarted();
        // The variable is set by the shell just before exec; wait until the environment shows it.
        testenv::waitFor([&] {
            QFile environ(QStringLiteral("/proc/%1/environ").arg(process.processId()));
            return environ.open(QIODevice::ReadOnly) &&
                   environ.readAll().contains("GIO_LAUNCHED_DESKTOP_FILE_PID");
        });
    }
    // The sleep would otherwise run on for up to a minute. Waiting after the kill reaps it before
    // the QProcess is destroyed.
    ~LaunchedProcess()
    {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

// Each case gives a window a different mix of hints and checks which one decides the identity: the
// desktop file of a direct launch, the GTK application id, StartupWMClass, or the bare WM_CLASS
// class. The notice, the polled front application and the FrontApp made from the notice are all
// compared.
TEST(X11FrontAppMonitor, ReportsTheBundleIdentifierAndNameOfTheActiveWindow)
{
    OMBRIX_REQUIRE_SERVICE("x11");
    QTemporaryDir apps;
    // The monitor below gets the locale ko_KR, so Name[ko] is expected instead of Name.
    // StartupWMClass differs from the class the window will carry, which shows that the match
    // comes from the launch variable.
    writeEntry(apps.filePath("org.example.Launched.desktop"),
               "[Desktop Entry]\nName=Launched\nName[ko]=실행된 앱\nStartupWMClass=Launchy\n");
    writeEntry(apps.filePath("com.example.termy.desktop"),
               "[Desktop Entry]\nName=Termy Terminal\nStartupWMClass=Termy\n");
    // No StartupWMClass here, so the window is tied to this entry through its _GTK_APPLICATION_ID.
    writeEntry(apps.filePath("org.example.Gtk.desktop"), "[Desktop Entry]\nName=Gtk Thing\n");
    // The folder becomes part of the identifier with a dash: vendor/tool.desktop is expected as
    // vendor-tool.
    writeEntry(apps.filePath("vendor/tool.desktop"),
               "[Desktop Entry]\nName=Vendor Tool\nStartupWMClass=VendorTool\n");

    LaunchedProcess launched(apps.filePath("org.example.Launched.desktop"), true);
    LaunchedProcess inherited(apps.filePath("org.example.Launched.desktop"), false);
    // A launcher's variable naming a pipe nobody writes to must not hang the lookup.
    ASSERT_EQ(::mkfifo(QFile::encodeName(apps.filePath("pipe.desktop")).constData(), 0600), 0);
    LaunchedProcess piped(apps.filePath("pipe.desktop"), true);

    FakeWindowManager wm;
    // The entries come from the temporary folder alone, so applications installed on the machine
    // cannot change the results.
    X11FrontAppMonitor monitor(nullptr, {}, DesktopEntries({apps.path()}, "ko_KR"));
    ASSERT_TRUE(monitor.isConnected());
    std::vector<RunningApp> notices;
    QObject::connect(&monitor, &FrontAppMonitor::applicationActivated,
                     [&](const RunningApp& app) { notices.push_back(app); });

    struct Case
    {
        const char* what;
        xcb_window_t window;
        RunningApp expected;
        // What FrontApp::from makes of the notice. It is empty for this process, and for an
        // application without a name the identifier fills in, as with Plainapp.
        std::optional<FrontApp> front;
    };
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 launchedPid = launched.process.processId();
    const qint64 inheritedPid = inherited.process.processId();
    const qint64 pipedPid = piped.process.processId();
    // The windows are created while this array is filled, before any of them is active.
    // Neighbouring cases differ in pid, so each activation brings a notice even where two share
    // the identifier com.example.termy.
    const Case cases[] = {
        {"desktop file of the launched process",
         wm.window(launchedPid, "code", "Termy"),
         {launchedPid, "org.example.Launched", "실행된 앱"},
         FrontApp{"org.example.Launched", "실행된 앱"}},
        {"inherited desktop file is ignored",
         wm.window(inheritedPid, "termy", "Termy"),
         {inheritedPid, "com.example.termy", "Termy Terminal"},
         FrontApp{"com.example.termy", "Termy Terminal"}},
        {"desktop file that is a pipe",
         wm.window(pipedPid, "termy", "Termy"),
         {pipedPid, "com.example.termy", "Termy Terminal"},
         FrontApp{"com.example.termy", "Termy Terminal"}},
        {"GTK application id",
         wm.window(4242, "gtk", "Gtk", "org.example.Gtk"),
         {4242, "org.example.Gtk", "Gtk Thing"},
         FrontApp{"org.example.Gtk", "Gtk Thing"}},
        {"StartupWMClass of an entry in a subfolder",
         wm.window(4343, "vendortool", "VendorTool"),
         {4343, "vendor-tool", "Vendor Tool"},
         FrontApp{"vendor-tool", "Vendor Tool"}},
        {"WM_CLASS class without an entry",
         wm.window(4444, "plain", "Plainapp"),
         {4444, "Plainapp", ""},
         FrontApp{"Plainapp", "Plainapp"}},
        {"this process", wm.window(self, "ombrix", "Ombrix"), {self, "Ombrix", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is taken before activating, so the wait ends on a notice of this case and
        // back() cannot be the previous one.
        const size_t before = notices.size();
        wm.activate(c.window);
        ASSERT_TRUE(testenv::waitFor([&] { return notices.size() > before; }));
        EXPECT_EQ(notices.back(), c.expected)
            << notices.back().bundleID.toStdString() << " / " << notices.back().name.toStdString();
        EXPECT_EQ(monitor.frontmostApplication(), c.expected);
        EXPECT_EQ(FrontApp::from(notices.back()), c.front);
    }

    // A second window of the application in front is no activation; the next application is.
    const size_t before = notices.size();
    // The loop ended with this process in front, so this window changes nothing. That silence
    // cannot be waited for, so another application follows, and exactly one more notice proves the
    // first activation was skipped.
    wm.activate(wm.window(self, "ombrix", "Ombrix"));
    wm.activate(wm.window(4444, "plain", "Plainapp"));
    ASSERT_TRUE(testenv::waitFor([&] { return notices.size() > before; }));
    EXPECT_EQ(notices.size(), before + 1);
    EXPECT_EQ(notices.back().bundleID, "Plainapp");
}

TEST(X11FrontAppMonitor, WithoutADisplayThereIsNoFrontApplication)
{
    // No X server is expected on this display, so the connection fails. The monitor must still be
    // usable and report an empty result.
    X11FrontAppMonitor monitor(nullptr, ":9876");
    EXPECT_FALSE(monitor.isConnected());
    EXPECT_FALSE(monitor.frontmostApplication());
}
