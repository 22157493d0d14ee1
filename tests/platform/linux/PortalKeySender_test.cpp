// services: kwin atspi
// Paste chords through the desktop portal's remote keyboard into native Wayland windows
// (a GTK 3 entry, a Qt field) under a headless KWin, on a US and a Dvorak layout, with the
// text on the clipboard through data-control, as an insertion does.
#include "platform/linux/DataControlPasteboard.h"
#include "platform/linux/PortalKeySender.h"
#include "platform/linux/PortalRemoteKeyboard.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr quint16 keyV = 9, keyInsert = 114, keyReturn = 36;

// A GTK 3 entry that reports its focus, its text and its activation (Return).
const char* gtk3Entry = R"(import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, GLib
w = Gtk.Window(title='gtk3-entry')
e = Gtk.Entry(); e.set_text(sys.argv[1]); w.add(e)
e.connect('changed', lambda *_: print('TEXT:' + e.get_text(), flush=True))
e.connect('activate', lambda *_: print('ACTIVATE', flush=True))
e.connect('focus-in-event', lambda *_: print('FOCUS', flush=True) or False)
w.connect('destroy', Gtk.main_quit)
w.show_all()
def focus():
    e.grab_focus(); e.set_position(-1); return False
GLib.timeout_add(100, focus)
Gtk.main()
)";

class GtkEntry
{
public:
    ~GtkEntry()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool start(const QString& python, const QString& script, const QString& text)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_out += QString::fromUtf8(m_process.readAllStandardOutput()); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(python, {script, text});
        return m_process.waitForStarted() && saw(QStringLiteral("FOCUS\n"), 10000);
    }
    bool saw(const QString& line, int timeoutMs = 5000)
    {
        return testenv::waitFor([&] { return m_out.contains(line); }, timeoutMs);
    }

private:
    QProcess m_process;
    QString m_out;
};

// KWin's settings folder, the launcher's: each test moves this process's own elsewhere.
const QString kwinConfig = qEnvironmentVariable("XDG_CONFIG_HOME");

struct Layout
{
    const char* variant;   // of the US layout: "" or "dvorak"
    const char* name;      // as KWin names it
    const char* atVsPlace; // what the key where a US keyboard has V types
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << (*layout.variant ? layout.variant : "us");
}

// KWin's layout, told through kxkbrc, a second one (US) behind it so KWin names and reports
// the layouts it has read. Every test sets its own: KWin outlives a test.
bool useLayout(const Layout& layout)
{
    QFile rc(kwinConfig + QStringLiteral("/kxkbrc"));
    if (!rc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    rc.write(QByteArray("[Layout]\nLayoutList=us,us\nVariantList=") + layout.variant +
             ",\nUse=true\n");
    rc.close();
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.send(QDBusMessage::createSignal(QStringLiteral("/Layouts"),
                                        QStringLiteral("org.kde.keyboard"),
                                        QStringLiteral("reloadConfig")));
    auto firstLayout = [&]() -> QString {
        const QDBusMessage r = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), QStringLiteral("/Layouts"),
            QStringLiteral("org.kde.KeyboardLayouts"), QStringLiteral("getLayoutsList")));
        if (r.type() != QDBusMessage::ReplyMessage)
            return {}; // the object appears once KWin has read more than one layout
        const QDBusArgument list = r.arguments().value(0).value<QDBusArgument>();
        QString shortName, variant, name;
        list.beginArray();
        if (!list.atEnd()) {
            list.beginStructure();
            list >> shortName >> variant >> name;
            list.endStructure();
        }
        return name;
    };
    return testenv::waitFor([&] { return firstLayout() == QLatin1String(layout.name); });
}

// One key by its place on the keyboard, as a sender by key code would post it.
void pressByPlace(const PortalRemoteKeyboard& keyboard, int evdevCode)
{
    for (uint state : {1u, 0u}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            PortalRemoteKeyboard::portalService, PortalRemoteKeyboard::portalPath,
            PortalRemoteKeyboard::interfaceName, QStringLiteral("NotifyKeyboardKeycode"));
        m << QVariant::fromValue(QDBusObjectPath(keyboard.sessionHandle())) << QVariantMap()
          << evdevCode << state;
        QDBusConnection::sessionBus().call(m);
    }
}

struct Typing : ::testing::TestWithParam<Layout>
{
    std::unique_ptr<PortalRemoteKeyboard> keyboard;
    std::unique_ptr<PortalKeySender> sender;
    std::unique_ptr<DataControlPasteboard> board;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("kwin");
        testenv::freshXdgHome();
        ASSERT_TRUE(useLayout(GetParam()));
        keyboard = std::make_unique<PortalRemoteKeyboard>(DesktopSession::Kind::kwinWayland);
        sender = std::make_unique<PortalKeySender>(keyboard.get());
        board = std::make_unique<DataControlPasteboard>();
        ASSERT_TRUE(board->available());
    }
};

} // namespace

TEST_P(Typing, PasteChordsAndReturnReachAGtkEntry)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (python.isEmpty() || QProcess::execute(python, {"-c", "import gi; gi.require_version("
                                                             "'Gtk', '3.0')"}) != 0)
        GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("entry.py"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gtk3Entry);
    file.close();
    GtkEntry entry;
    ASSERT_TRUE(entry.start(python, script, QStringLiteral("Hello.")));

    // Asked for at the first chord, not before; lent at once on Plasma, and the chord waits.
    EXPECT_FALSE(keyboard->asksTheUser());
    EXPECT_EQ(keyboard->state(), RemoteKeyboard::State::idle);
    board->setTransientText(QStringLiteral(" dictated"));
    sender->sendKey(keyV, EventFlags::command);
    EXPECT_TRUE(entry.saw(QStringLiteral("TEXT:Hello. dictated\n")));
    EXPECT_EQ(keyboard->state(), RemoteKeyboard::State::granted);
    EXPECT_TRUE(testenv::waitFor([&] { return board->contentsDelivered(); }));

    // The terminals' chord, and a single key.
    sender->sendKey(keyInsert, EventFlags::shift);
    EXPECT_TRUE(entry.saw(QStringLiteral("TEXT:Hello. dictated dictated\n")));
    sender->sendKey(keyReturn, 0);
    EXPECT_TRUE(entry.saw(QStringLiteral("ACTIVATE\n")));
}

TEST_P(Typing, PasteChordReachesAQtWaylandField)
{
    TextFieldPeer peer;
    ASSERT_TRUE(peer.start());
    ASSERT_TRUE(peer.focus(QStringLiteral("line")));
    keyboard->request();
    ASSERT_TRUE(
        testenv::waitFor([&] { return keyboard->state() == RemoteKeyboard::State::granted; }));
    // The layout is in use: the key where a US keyboard has V types what this one has there.
    pressByPlace(*keyboard, 47);
    const QString before = QString::fromLatin1(GetParam().atVsPlace);
    ASSERT_TRUE(peer.waitForText(QStringLiteral("line"), before));
    board->setTransientText(QStringLiteral("dictated"));
    sender->sendKey(keyV, EventFlags::command);
    EXPECT_TRUE(peer.waitForText(QStringLiteral("line"), before + QStringLiteral("dictated")));

    // Insertions one after another: every chord whole, none left with a key held (which
    // would repeat), whatever the order the portal serves its calls in.
    QString expected = before + QStringLiteral("dictated");
    for (int i = 0; i < 10; ++i) {
        board->setTransientText(QString::number(i));
        sender->sendKey(keyV, EventFlags::command);
        expected += QString::number(i);
        ASSERT_TRUE(peer.waitForText(QStringLiteral("line"), expected))
            << peer.text(QStringLiteral("line")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Typing,
                         ::testing::Values(Layout{"", "English (US)", "v"},
                                           Layout{"dvorak", "English (Dvorak)", "k"}),
                         [](const auto& info) {
                             return *info.param.variant ? std::string(info.param.variant)
                                                        : std::string("us");
                         });
