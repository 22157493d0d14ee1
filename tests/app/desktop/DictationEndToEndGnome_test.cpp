// The whole road in a GNOME Wayland session (a headless mutter with GNOME's portal): the
// application with its real services against the loopback gateway peer, dictating into a
// GTK 3 entry. A dictation is toggled as GNOME's keybinding does it (`ombrix --toggle`
// reaches the running instance's toggleFromDesktop; the shell test drives the command
// itself). The portal's "Remote desktop" question is answered over the accessibility bus,
// the user's own clipboard is held by another client of mutter's clipboard, and notices go to
// a desktop notification server, as no pill is shown on mutter.
// services: mutter atspi pulse
#include "app/desktop/DesktopServices.h"
#include "app/dictation/TextInserter.h"
#include "app/history/HistoryController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/RemoteKeyboard.h"

#include "GatewayPeer.h"
#include "MutterSessionPeer.h"
#include "NotificationServerPeer.h"
#include "RemoteDesktopConsent.h"
#include "TestEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = DictationFlow::Status::Kind;
using Step = GatewayPeer::Step;

// A GTK 3 window with one focused entry that prints its text at each change ("TEXT:..."); with
// a second argument "password" the entry hides what it holds, and then says only that it
// changed.
const char* gtk3Entry = R"(import sys, gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk, GLib
Gtk.Settings.get_default().set_property('gtk-entry-select-on-focus', False)
secret = len(sys.argv) > 1 and sys.argv[1] == 'password'
w = Gtk.Window(title='gtk3-entry')
e = Gtk.Entry()
e.set_visibility(not secret)
w.add(e)
e.connect('changed', lambda *_: print('CHANGED' if secret else 'TEXT:' + e.get_text(), flush=True))
w.connect('destroy', Gtk.main_quit)
w.show_all()
def focus():
    e.grab_focus(); e.set_position(-1); return False
GLib.timeout_add(100, focus)
Gtk.main()
)";

const QString utf8Text = QStringLiteral("text/plain;charset=utf-8");

// The system's Python, where python3-gi is installed (a user's own Python may come first).
QString systemPython()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
}

// The GTK 3 entry in a process of its own, and the texts it reported.
class Gtk3Entry
{
public:
    explicit Gtk3Entry(const QString& script)
        : m_script(script)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("TEXT:"))
                    texts << QString::fromUtf8(line.mid(5));
                else if (line == "CHANGED")
                    texts << QStringLiteral("(hidden)");
            }
        });
    }
    ~Gtk3Entry()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool start(bool password = false)
    {
        m_process.start(systemPython(),
                        password ? QStringList{m_script, "password"} : QStringList{m_script});
        return m_process.waitForStarted();
    }
    qint64 pid() const { return m_process.processId(); }
    QString text() const { return texts.value(texts.size() - 1); }
    bool waitForText(const QString& expected) const
    {
        return testenv::waitFor([&] { return text() == expected; }, 10000);
    }

    QStringList texts;

private:
    QString m_script;
    QProcess m_process;
};

struct GnomeEndToEnd : ::testing::Test
{
    QTemporaryDir work;
    GatewayPeer gateway;
    NotificationServerPeer notifications;
    // Another client of the session's clipboard, the user's own copies; its remote-desktop
    // session of mutter's own also gives windows the focus (mutter focuses none without an
    // input device).
    MutterSessionPeer user;
    std::unique_ptr<DesktopServices> desktop;
    std::unique_ptr<AppDelegate> app;
    RemoteKeyboard* keyboard = nullptr;
    QList<RemoteKeyboard::State> keyboardStates;

    void SetUp() override
    {
        for (const char* s : {"mutter", "atspi", "pulse"})
            OMBRIX_REQUIRE_SERVICE(s);
        if (systemPython().isEmpty() ||
            QProcess::execute(systemPython(),
                              {"-c", "import gi; gi.require_version('Gtk', '3.0')"}) != 0)
            GTEST_SKIP() << "python3-gi with GTK 3 is not installed";
        if (const auto missing = NotificationServerPeer::missing())
            GTEST_SKIP() << qPrintable(*missing);
        testenv::freshXdgHome(); // no history, settings or grant of an earlier case
        ASSERT_TRUE(gateway.listen());
        DefaultsStore::standard().setValue(Settings::serverURL.name, gateway.url().toString());
        Settings::onboardingDone.set(true); // no first-run window over the entry
        ASSERT_TRUE(notifications.start());
        ASSERT_TRUE(user.start());
        ASSERT_TRUE(user.startSession());

        desktop = std::make_unique<DesktopServices>();
        AppServices services = desktop->services();
        ASSERT_EQ(services.session.kind, DesktopSession::Kind::gnomeWayland);
        keyboard = services.keyboard;
        ASSERT_NE(keyboard, nullptr);
        QObject::connect(keyboard, &RemoteKeyboard::stateChanged,
                         [this](RemoteKeyboard::State s) { keyboardStates << s; });
        services.errorResetMs = 400;
        app = std::make_unique<AppDelegate>(services);
        app->launch();
    }
    void TearDown() override
    {
        app.reset();
        desktop.reset();
    }

    QString script()
    {
        const QString path = work.filePath(QStringLiteral("entry.py"));
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write(gtk3Entry);
        return path;
    }
    // The entry is the application in front, as the application sees it.
    bool inFront(const Gtk3Entry& entry)
    {
        return testenv::waitFor(
            [&] {
                const auto front = desktop->services().frontApp.frontmostApplication();
                return front && front->pid == entry.pid();
            },
            15000);
    }
    void answerFinal(const QString& text)
    {
        gateway.setScript(GatewayPeer::Script{{
            Step::awaitType("stop"),
            Step::text(QStringLiteral(R"({"type":"final","text":"%1","raw":"%1",)"
                                      R"("reason":"ok","totalMs":120})")
                           .arg(text)),
            Step::close(1000),
        }});
    }
    int audioFrames(int connection) const
    {
        int n = 0;
        for (const auto& f : gateway.frames(connection))
            n += f.binary ? 1 : 0;
        return n;
    }
    // One dictation toggled from the desktop: on, the microphone streams, off.
    void dictate(int connection, const QString& text)
    {
        answerFinal(text);
        app->toggleFromDesktop(SessionKind::dictation);
        ASSERT_TRUE(testenv::waitFor([&] { return status() == Kind::recording; }));
        ASSERT_TRUE(testenv::waitFor([&] { return audioFrames(connection) >= 3; }));
        app->toggleFromDesktop(SessionKind::dictation);
    }
    Kind status() const { return app->flow().status().kind; }
    int noticesSaying(const char* key) const
    {
        const QString body = localized(key).toHtmlEscaped();
        return int(std::count_if(notifications.notified().cbegin(), notifications.notified().cend(),
                                 [&](const auto& n) { return n.body == body; }));
    }
    static QJsonArray historyRows()
    {
        QFile file(HistoryController::fileURL());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
};

TEST_F(GnomeEndToEnd, TheFirstDictationAsksThenTypingNeedsNoQuestionAndTheClipboardComesBack)
{
    Gtk3Entry entry(script());
    ASSERT_TRUE(entry.start());
    ASSERT_TRUE(inFront(entry));
    ASSERT_TRUE(user.copy({{utf8Text, "the user's own"}}));
    EXPECT_EQ(keyboard->state(), RemoteKeyboard::State::idle) << "nothing is asked at launch";

    // The first result waits for the user's answer; a notice says first what GNOME will ask.
    RemoteDesktopConsent consent(RemoteDesktopConsent::Answer::grant);
    ASSERT_NO_FATAL_FAILURE(dictate(1, QStringLiteral("Hello world.")));
    ASSERT_TRUE(testenv::waitFor([&] { return noticesSaying("typing.askNotice") == 1; }));
    ASSERT_TRUE(consent.answered());
    ASSERT_TRUE(entry.waitForText(QStringLiteral("Hello world.")));
    ASSERT_TRUE(testenv::waitFor([&] { return status() == Kind::idle; }));
    EXPECT_EQ(entry.texts, QStringList{"Hello world."}) << "pasted once, whole";
    // The user's clipboard is back once the entry has pasted.
    EXPECT_TRUE(testenv::waitFor([&] { return user.read(utf8Text) == "the user's own"; },
                                 TextInserter::restoreDelayMs + 5000));

    // The second is spaced from the first, and nothing is asked again.
    ASSERT_NO_FATAL_FAILURE(dictate(2, QStringLiteral("Again.")));
    ASSERT_TRUE(entry.waitForText(QStringLiteral("Hello world. Again.")));
    ASSERT_TRUE(testenv::waitFor([&] { return status() == Kind::idle; }));
    EXPECT_EQ(noticesSaying("typing.askNotice"), 1);
    EXPECT_EQ(keyboardStates, (QList<RemoteKeyboard::State>{RemoteKeyboard::State::asking,
                                                            RemoteKeyboard::State::granted}));
    EXPECT_TRUE(testenv::waitFor([&] { return user.read(utf8Text) == "the user's own"; },
                                 TextInserter::restoreDelayMs + 5000));
    const QJsonArray rows = historyRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value("inserted"), true);
    EXPECT_EQ(rows[1].toObject().value("inserted"), true);
}

// A password field is refused before typing is granted as after: nothing typed, the user's
// clipboard untouched, the text kept out of the history file. No question comes for a text
// that will not be typed: had the user declined it, the secret would have gone the way of a
// declined text, onto the clipboard and into the history file.
TEST_F(GnomeEndToEnd, APasswordFieldIsRefusedWithoutAQuestionAndAfterTheGrant)
{
    ASSERT_TRUE(user.copy({{utf8Text, "the user's own"}}));
    Pasteboard& board = desktop->services().clipboard;
    {
        Gtk3Entry password(script());
        ASSERT_TRUE(password.start(true));
        ASSERT_TRUE(inFront(password));
        ASSERT_NO_FATAL_FAILURE(dictate(1, QStringLiteral("secret")));
        ASSERT_TRUE(testenv::waitFor([&] { return noticesSaying("hist.savedSecure") == 1; }));
        testenv::pumpFor(TextInserter::restoreDelayMs + 200);
        EXPECT_TRUE(password.texts.isEmpty()) << "nothing typed into the password field";
        EXPECT_TRUE(keyboardStates.isEmpty()) << "nothing asked";
        EXPECT_EQ(noticesSaying("typing.askNotice"), 0);
        EXPECT_FALSE(board.ownsContents());
        EXPECT_EQ(board.text(), u"the user's own");
    }

    // Typing granted on a dictation into an ordinary entry.
    {
        Gtk3Entry entry(script());
        ASSERT_TRUE(entry.start());
        ASSERT_TRUE(inFront(entry));
        RemoteDesktopConsent consent(RemoteDesktopConsent::Answer::grant);
        ASSERT_NO_FATAL_FAILURE(dictate(2, QStringLiteral("Hello.")));
        ASSERT_TRUE(consent.answered());
        ASSERT_TRUE(entry.waitForText(QStringLiteral("Hello.")));
        ASSERT_TRUE(testenv::waitFor([&] { return status() == Kind::idle; }));
        ASSERT_TRUE(testenv::waitFor([&] { return user.read(utf8Text) == "the user's own"; },
                                     TextInserter::restoreDelayMs + 5000));
    }
    Gtk3Entry password(script());
    ASSERT_TRUE(password.start(true));
    ASSERT_TRUE(inFront(password));
    ASSERT_NO_FATAL_FAILURE(dictate(3, QStringLiteral("secret")));
    ASSERT_TRUE(testenv::waitFor([&] { return noticesSaying("hist.savedSecure") == 2; }));
    testenv::pumpFor(TextInserter::restoreDelayMs + 200);
    EXPECT_TRUE(password.texts.isEmpty()) << "nothing typed into the password field";
    EXPECT_EQ(user.read(utf8Text), "the user's own");
    const QJsonArray rows = historyRows();
    ASSERT_EQ(rows.size(), 1) << "the secrets stay out of the history file";
    EXPECT_EQ(rows[0].toObject().value("text"), "Hello.");
}

TEST_F(GnomeEndToEnd, DecliningTheQuestionKeepsTheTextOnTheClipboardAndInTheHistory)
{
    Gtk3Entry entry(script());
    ASSERT_TRUE(entry.start());
    ASSERT_TRUE(inFront(entry));
    ASSERT_TRUE(user.copy({{utf8Text, "the user's own"}}));

    RemoteDesktopConsent consent(RemoteDesktopConsent::Answer::decline);
    ASSERT_NO_FATAL_FAILURE(dictate(1, QStringLiteral("Kept for later.")));
    ASSERT_TRUE(consent.answered());
    ASSERT_TRUE(testenv::waitFor([&] { return noticesSaying("typing.declined") == 1; }));
    EXPECT_EQ(noticesSaying("typing.askNotice"), 1);
    EXPECT_TRUE(testenv::waitFor([&] { return user.read(utf8Text) == "Kept for later."; }));
    const QJsonArray rows = historyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("text"), "Kept for later.");
    EXPECT_EQ(rows[0].toObject().value("inserted"), false);
    testenv::pumpFor(300);
    EXPECT_TRUE(entry.texts.isEmpty()) << "nothing typed without the grant";
    EXPECT_EQ(keyboard->state(), RemoteKeyboard::State::declined);
}

} // namespace
