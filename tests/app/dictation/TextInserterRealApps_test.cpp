// services: x11 dbus atspi
// Text insertion into applications nobody here wrote, each a Debian package started in the
// private desktop: a GTK 3 entry, a Qt line edit, Chromium's page with and without its
// renderer accessibility, and a terminal. The focus is found from the applications' own
// events (or one Collection query), the spacing reads only the characters before the caret,
// and a password input is refused. Each test is skipped when its program is missing. The
// insertion times (from the call to the chord posted) are printed for the record.
#include "app/dictation/TextInserter.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/XTestKeySender.h"

#include "FakeFrontAppMonitor.h"
#include "ManualClock.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>

namespace {

using Result = TextInserter::Result;

bool setAccessibility(bool on)
{
    QDBusMessage m = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                    "org.freedesktop.DBus.Properties", "Set");
    m << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
      << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
}

const char* gtk3Entry = R"(import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, GLib
Gtk.Settings.get_default().set_property('gtk-entry-select-on-focus', False)
w = Gtk.Window(title='gtk3-entry')
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
e = Gtk.Entry(); e.set_text(sys.argv[1])
p = Gtk.Entry(); p.set_visibility(False)
box.add(e); box.add(p); w.add(box)
e.connect('changed', lambda *_: print('TEXT:' + e.get_text(), flush=True))
e.connect('focus-in-event', lambda *_: GLib.idle_add(lambda: e.set_position(-1)) and False)
w.connect('destroy', Gtk.main_quit)
w.show_all()
def focus(widget):
    widget.grab_focus(); widget.set_position(-1); return False
GLib.timeout_add(100, lambda: focus(p if len(sys.argv) > 2 else e))
Gtk.main()
)";

const char* qtLineEdit = R"(import sys
from PyQt6.QtWidgets import QApplication, QLineEdit
app = QApplication(sys.argv[:1])
e = QLineEdit(sys.argv[1]); e.setWindowTitle('qt-line-edit'); e.setAccessibleName('line')
e.textChanged.connect(lambda t: print('TEXT:' + t, flush=True))
e.show(); e.setFocus(); e.end(False)
app.exec()
)";

const char* page = R"(<!doctype html><html><head><title>start</title></head><body>
<textarea id="t" aria-label="notes">Hello.</textarea>
<input id="p" type="password" aria-label="secret">
<script>
const t = document.getElementById('t');
t.addEventListener('input', () => { document.title = 'TEXT:' + t.value; });
const target = location.hash === '#password' ? document.getElementById('p') : t;
window.onload = () => { target.focus(); if (target === t) t.setSelectionRange(6, 6); };
</script></body></html>
)";

// Gives the window of a process the X input focus (Xvfb runs no window manager).
class Windows
{
public:
    Windows()
        : m_display(XOpenDisplay(nullptr))
    {}
    ~Windows()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool focus(qint64 pid)
    {
        if (!m_display)
            return false;
        const Window w = find(DefaultRootWindow(m_display), pid);
        if (!w)
            return false;
        XRaiseWindow(m_display, w);
        XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
        XSync(m_display, False);
        return true;
    }
    void unfocus()
    {
        XSetInputFocus(m_display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }
    QString title(qint64 pid)
    {
        const Window w = m_display ? find(DefaultRootWindow(m_display), pid) : 0;
        if (!w)
            return {};
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        QString out;
        if (XGetWindowProperty(m_display, w, name, 0, 4096, False, utf8, &type, &format, &n, &rest,
                               &data) == Success &&
            data)
            out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(n));
        if (data)
            XFree(data);
        return out;
    }

private:
    Window find(Window w, qint64 pid)
    {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        bool match = false;
        if (XGetWindowProperty(m_display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                               &rest, &data) == Success &&
            data && n == 1)
            match = qint64(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data)
            XFree(data);
        if (match) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable)
                return w;
        }
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(m_display, w, &root, &parent, &kids, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i)
                found = find(kids[i], pid);
            if (kids)
                XFree(kids);
        }
        return found;
    }
    Display* m_display;
};

struct RealApps : ::testing::Test
{
    ClipboardPasteboard clipboard;
    ClipboardPasteboard selection{QClipboard::Selection};
    XTestKeySender keys{std::make_shared<OwnKeyPosts>()};
    FakeFrontAppMonitor frontApp; // the window manager's part: Xvfb runs none
    qint64 frontPid = 0;
    AtSpiAccessibility a11y{[this]() -> std::optional<qint64> { return frontPid; }};
    ManualClock clock;
    TextInserter inserter{clipboard, &selection, keys, a11y, frontApp, &clock};
    Windows windows;
    QTemporaryDir dir;
    QProcess app;
    QString lastText; // the last "TEXT:" line the application printed

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_TRUE(setAccessibility(true));
        ASSERT_TRUE(dir.isValid());
        QObject::connect(&app, &QProcess::readyReadStandardOutput, [this] {
            while (app.canReadLine()) {
                const QString line = QString::fromUtf8(app.readLine()).chopped(1);
                if (line.startsWith(u"TEXT:"))
                    lastText = line.mid(5);
            }
        });
    }
    void TearDown() override
    {
        stop();
        setAccessibility(true);
    }
    void stop()
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(2000)) {
                app.kill();
                app.waitForFinished(2000);
            }
        }
    }
    bool start(const QString& program, const QStringList& arguments)
    {
        stop();
        lastText.clear();
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, arguments);
        if (!app.waitForStarted(5000))
            return false;
        frontPid = app.processId();
        frontApp.front = RunningApp{frontPid, QFileInfo(program).fileName(), program};
        return testenv::waitFor([&] { return windows.focus(frontPid); }, 15000);
    }
    QString script(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    // The focused element of the application, found as an insertion finds it.
    bool focusKnown(std::optional<Accessibility::Role> role = std::nullopt)
    {
        return testenv::waitFor(
            [&] {
                windows.focus(frontPid);
                const auto e = a11y.focusedElement(Accessibility::callDeadline());
                if (!e)
                    return false;
                if (role)
                    return a11y.role(*e, Accessibility::callDeadline()) == role;
                // The caret where the application puts it once its window has the focus.
                const auto c = a11y.caretContext(*e, 16, Accessibility::callDeadline());
                return c && c->before == u"Hello.";
            },
            15000);
    }
    // Inserts, with the time from the call to the chord posted.
    std::pair<Result, qint64> timedInsert(const QString& text)
    {
        QElapsedTimer t;
        t.start();
        const Result r = inserter.insert(text);
        return {r, t.nsecsElapsed() / 1000};
    }
    static qint64 median(QList<qint64> v)
    {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v.at(v.size() / 2);
    }
    void report(const char* where, const QList<qint64>& times)
    {
        std::printf("insertion into %s: median %lld us over %lld, longest accessibility call "
                    "%lld us\n",
                    where, static_cast<long long>(median(times)),
                    static_cast<long long>(times.size()),
                    static_cast<long long>(a11y.longestCallMicroseconds()));
        RecordProperty(std::string(where) + "_median_us", int(median(times)));
    }
    // Several insertions after "Hello.": each gets its leading space after the sentence end.
    void insertsWithSpacing(const char* where, const std::function<QString()>& read)
    {
        QList<qint64> times;
        QString expected = QStringLiteral("Hello.");
        for (int i = 0; i < 5; ++i) {
            const auto [result, us] = timedInsert(QStringLiteral("world."));
            ASSERT_EQ(result, Result::inserted) << i;
            times << us;
            expected += QStringLiteral(" world.");
            ASSERT_TRUE(testenv::waitFor([&] { return read() == expected; }, 5000))
                << where << ": " << read().toStdString();
            clock.advance(TextInserter::restoreDelayMs / 1000.0);
        }
        report(where, times);
    }
};

TEST_F(RealApps, Gtk3EntryAfterAccessibilityWasSwitchedOnAndTheEntryRestarted)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (python.isEmpty() || QProcess::execute(python, {"-c", "import gi; gi.require_version("
                                                             "'Gtk', '3.0')"}) != 0)
        GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
    const QString entry = script("entry.py", gtk3Entry);

    // Accessibility off: the text waits on the clipboard; switching it on takes effect.
    ASSERT_TRUE(setAccessibility(false));
    ASSERT_TRUE(start(python, {entry, QStringLiteral("Hello.")}));
    EXPECT_EQ(inserter.insert(QStringLiteral("world.")), Result::noAccessibility);
    EXPECT_TRUE(testenv::waitFor([&] { return clipboard.text() == "world."; }));
    // With the application's own limit for the switch (the bus's answer can take longer than
    // an ordinary call's on a loaded machine).
    ASSERT_TRUE(a11y.enable(QDeadlineTimer(Accessibility::switchTimeoutMs)));
    EXPECT_TRUE(a11y.isTrusted(QDeadlineTimer(Accessibility::switchTimeoutMs)));

    ASSERT_TRUE(start(python, {entry, QStringLiteral("Hello.")})); // the restart
    ASSERT_TRUE(focusKnown());
    insertsWithSpacing("the GTK 3 entry", [&] { return lastText; });

    // The password entry is refused: nothing typed, the clipboard untouched.
    ASSERT_TRUE(start(python, {entry, QStringLiteral("Hello."), QStringLiteral("password")}));
    ASSERT_TRUE(focusKnown(Accessibility::Role::passwordText));
    clipboard.setText(QStringLiteral("mine"));
    EXPECT_EQ(inserter.insert(QStringLiteral("secret")), Result::secureInput);
    EXPECT_EQ(clipboard.text(), "mine");
}

TEST_F(RealApps, QtLineEdit)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (python.isEmpty() || QProcess::execute(python, {"-c", "import PyQt6.QtWidgets"}) != 0)
        GTEST_SKIP() << "python3-pyqt6 is not installed";
    ASSERT_TRUE(start(python, {script("line.py", qtLineEdit), QStringLiteral("Hello.")}));
    ASSERT_TRUE(focusKnown());
    insertsWithSpacing("the Qt line edit", [&] { return lastText; });
}

struct Chromium : RealApps
{
    QString chromium;
    void SetUp() override
    {
        RealApps::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed";
    }
    bool open(bool accessibility, const QString& hash = {})
    {
        const QString file = dir.filePath(QStringLiteral("page.html"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(page);
        f.close();
        QStringList args{QStringLiteral("--user-data-dir=") + dir.filePath("profile"),
                         "--no-first-run",
                         "--no-default-browser-check",
                         "--disable-gpu",
                         "--password-store=basic",
                         "--disable-features=Translate"};
        if (::geteuid() == 0)
            args << "--no-sandbox"; // Chromium refuses to run as root with its sandbox
        if (accessibility)
            args << "--force-renderer-accessibility";
        args << QUrl::fromLocalFile(file).toString() + hash;
        return start(chromium, args) &&
               testenv::waitFor([&] { return windows.title(frontPid).startsWith("start"); }, 20000);
    }
    QString pageText()
    {
        return windows.title(frontPid).section(QStringLiteral(" - "), 0, 0).mid(5);
    }
};

TEST_F(Chromium, PageWithRendererAccessibility)
{
    ASSERT_TRUE(open(true));
    ASSERT_TRUE(focusKnown());
    insertsWithSpacing("the Chromium page", [&] { return pageText(); });
}

TEST_F(Chromium, PasswordInputIsRefused)
{
    ASSERT_TRUE(open(true, QStringLiteral("#password")));
    ASSERT_TRUE(focusKnown(Accessibility::Role::passwordText));
    EXPECT_EQ(inserter.insert(QStringLiteral("secret")), Result::secureInput);
}

TEST_F(Chromium, PageWithoutRendererAccessibilityStillGetsTheText)
{
    ASSERT_TRUE(open(false));
    testenv::pumpFor(500); // the page's own focus
    windows.focus(frontPid);
    // Without the page's tree the caret context is unknown: the first text goes in without a
    // space, the next one after its sentence end with one. Where Chromium exposes the page
    // anyway (an assistive technology it detected), the context is known.
    const bool exposed = a11y.focusedElement(Accessibility::callDeadline()).has_value();
    ASSERT_EQ(inserter.insert(QStringLiteral("world.")), Result::inserted);
    const QString first =
        exposed ? QStringLiteral("Hello. world.") : QStringLiteral("Hello.world.");
    ASSERT_TRUE(testenv::waitFor([&] { return pageText() == first; }, 5000))
        << exposed << " " << pageText().toStdString();
    clock.advance(TextInserter::restoreDelayMs / 1000.0);
    ASSERT_EQ(inserter.insert(QStringLiteral("again.")), Result::inserted);
    EXPECT_TRUE(testenv::waitFor([&] { return pageText() == first + " again."; }, 5000))
        << pageText().toStdString();
    std::printf("Chromium without renderer accessibility exposes the page: %s\n",
                exposed ? "yes" : "no");
}

TEST_F(RealApps, Gtk4TextEditorAfterTheUserSwitchedToIt)
{
    const QString editor = QStandardPaths::findExecutable(QStringLiteral("gnome-text-editor"));
    if (editor.isEmpty())
        GTEST_SKIP() << "gnome-text-editor is not installed";
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Hello.");
    f.close();
    ASSERT_TRUE(
        start(editor, {QStringLiteral("--standalone"), QStringLiteral("--ignore-session"), file}));
    // GTK 4 has no Collection and a deep tree: the focus is known from the event of the
    // user's switch to the window, as on a desktop, not from a walk.
    std::optional<AccessibleRef> view;
    ASSERT_TRUE(testenv::waitFor(
        [&] {
            windows.unfocus();
            testenv::pumpFor(100);
            windows.focus(frontPid);
            testenv::pumpFor(100);
            view = a11y.focusedElement(Accessibility::callDeadline());
            return view.has_value();
        },
        10000));
    // The document opens with the caret at its start: Control+End moves it after "Hello.".
    keys.sendKey(119, EventFlags::command);
    ASSERT_TRUE(testenv::waitFor([&] {
        const auto c = a11y.caretContext(*view, 16, Accessibility::callDeadline());
        return c && c->before == u"Hello.";
    }));
    insertsWithSpacing("the GTK 4 editor", [&]() -> QString {
        const auto c = a11y.caretContext(*view, 64, Accessibility::callDeadline());
        return c ? c->before : QString();
    });
}

TEST_F(RealApps, TerminalsGetShiftInsertFromTheSelection)
{
    struct Case
    {
        const char* program;
        const char* id; // as the front-app monitor names it
    } cases[] = {{"xterm", "xterm"}, {"kitty", "kitty"}};
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (program.isEmpty())
            continue;
        ++ran;
        const QString out = dir.filePath(QStringLiteral("typed-") + c.program);
        // The shell reads one line into a file: what the paste typed.
        ASSERT_TRUE(start(
            program, {"-e", "sh", "-c", QStringLiteral("read l; printf %s \"$l\" > %1").arg(out)}));
        frontApp.front = RunningApp{frontPid, QString::fromLatin1(c.id), c.program};
        testenv::pumpFor(800); // the shell starts reading
        windows.focus(frontPid);
        testenv::pumpFor(100);
        ASSERT_EQ(inserter.insert(QStringLiteral("echo hi")), Result::inserted);
        testenv::pumpFor(500); // the terminal asks this process for the selection's text
        keys.sendKey(36, 0);   // Return
        ASSERT_TRUE(testenv::waitFor([&] { return QFile::exists(out); }, 5000));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), "echo hi");
        clock.advance(TextInserter::restoreDelayMs / 1000.0);
    }
    if (ran == 0)
        GTEST_SKIP() << "neither xterm nor kitty is installed";
}

} // namespace
