// services: x11 dbus atspi
// The history controller on a real desktop: a Qt text field seen over AT-SPI, the X
// clipboard, XTest pastes and Delete, and the revert shortcut pressed through XTest.
#include "app/dictation/HotkeyMonitor.h"
#include "app/dictation/TextInserter.h"
#include "app/history/HistoryController.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/SharedKeyMonitor.h"
#include "platform/SystemClock.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/XInputKeyMonitor.h"
#include "platform/linux/XTestKeySender.h"

#include "FakeFrontAppMonitor.h"
#include "RecordingAnnouncer.h"
#include "RecordingNotices.h"
#include "TestEnv.h"
#include "TextFieldPeer.h"
#include "XTestKeys.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <X11/keysym.h>

namespace {

struct DesktopHistory : ::testing::Test
{
    QTemporaryDir dir;
    QString file = dir.path() + "/history.json";
    TextFieldPeer peer;
    ClipboardPasteboard clipboard;
    ClipboardPasteboard selection{QClipboard::Selection};
    std::shared_ptr<OwnKeyPosts> posts = std::make_shared<OwnKeyPosts>();
    XTestKeySender keys{posts};
    XInputKeyMonitor xinput{posts};
    SharedKeyMonitor keyMonitor{xinput}; // as the application has it, with the shortcut monitor
    AtSpiAccessibility a11y;
    FakeFrontAppMonitor frontApp; // the window manager's part: Xvfb runs none
    RecordingAnnouncer announcer;
    RecordingNotices notices;
    MainThreadClock clock; // as the application has it: menu choices act in real time
    std::unique_ptr<TextInserter> inserter;
    ShortcutCapture capture; // the application's one capture
    std::unique_ptr<HistoryController> history;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        Settings::keepHistory.set(true);
        DefaultsStore::standard().remove(QLatin1String(Settings::revertShortcut.name));
        ASSERT_TRUE(peer.start());
        frontApp.front = RunningApp{peer.pid(), "ombrix-text-field", "Text fields"};
        inserter = std::make_unique<TextInserter>(clipboard, &selection, keys, a11y, frontApp);
        history = std::make_unique<HistoryController>(
            HistoryController::Services{frontApp, a11y, clipboard, announcer, keyMonitor, clock,
                                        capture},
            file);
        history->attach(inserter.get(), &notices);
    }

    // Waits until AT-SPI shows the focused line with the caret at `caret`, so that the next
    // edit reads what the user sees.
    bool caretAt(qsizetype caret)
    {
        return testenv::waitFor([&] {
            const auto e = a11y.focusedElement(Accessibility::callDeadline());
            return e && a11y.processId(*e, Accessibility::callDeadline()) == peer.pid() &&
                   a11y.selectedRange(*e, Accessibility::callDeadline()) == TextRange{caret, 0};
        });
    }
    bool shows(const QString& text)
    {
        return peer.waitForText("line", text) && caretAt(text.size());
    }
    void prepare(const QString& text)
    {
        ASSERT_TRUE(peer.set("line", text));
        ASSERT_TRUE(peer.focus("line"));
        ASSERT_TRUE(caretAt(text.size()));
    }
    void dictate(const QString& text, const QString& raw)
    {
        ASSERT_EQ(inserter->insert(text), TextInserter::Result::inserted);
        FinalResult r;
        r.text = text;
        r.raw = raw;
        r.polished = text != raw;
        history->record(r, true);
    }
};

} // namespace

TEST_F(DesktopHistory, ADictatedRowIsKeptListedAndTypedAgainFromTheMenu)
{
    prepare("");
    dictate("Hello world.", "hello world");
    ASSERT_TRUE(shows("Hello world."));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QList<HistoryEntry> rows = InsertionHistory::entries(f.readAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, history->history().entries().first().id);
    EXPECT_EQ(rows.first().text, u"Hello world.");
    EXPECT_EQ(rows.first().raw, u"hello world");
    EXPECT_TRUE(rows.first().inserted);

    QMenu menu;
    history->addMenuItems(&menu);
    const QList<QAction*> items = menu.actions().first()->menu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[2]->text(), u"Hello world.");
    items[2]->trigger();
    EXPECT_TRUE(shows("Hello world. Hello world.")) << peer.text("line").toStdString();
    EXPECT_EQ(history->lastText(), u"Hello world.");
}

TEST_F(DesktopHistory, RevertReplaceDeleteAndUndoEditTheFieldExactly)
{
    // "😀" is two UTF-16 units: ranges must still land on the inserted text.
    prepare("Note.");
    dictate("Hello, 😀 world.", "hello smile world");
    ASSERT_TRUE(shows("Note. Hello, 😀 world."));

    EXPECT_TRUE(history->revertLast());
    ASSERT_TRUE(shows("Note. hello smile world")) << peer.text("line").toStdString();
    EXPECT_EQ(notices.shown.last().text, localized("hist.reverted"));

    EXPECT_TRUE(history->replaceLast("Goodbye 😀."));
    ASSERT_TRUE(shows("Note. Goodbye 😀.")) << peer.text("line").toStdString();
    EXPECT_EQ(history->lastText(), u"Goodbye 😀.");

    EXPECT_TRUE(history->deleteLast());
    ASSERT_TRUE(shows("Note.")) << peer.text("line").toStdString();

    EXPECT_TRUE(history->undoEdit());
    ASSERT_TRUE(shows("Note. Goodbye 😀.")) << peer.text("line").toStdString();
    EXPECT_EQ(notices.shown.last().text, localized("cmdx.undone"));
}

TEST_F(DesktopHistory, AnEditIsRefusedOnceTheTextBeforeTheCaretIsNoLongerTheInsertion)
{
    prepare("Note.");
    dictate("Hello.", "hello");
    ASSERT_TRUE(shows("Note. Hello."));

    // The user typed on: the caret is right after other text.
    ASSERT_TRUE(peer.set("line", "Note. Hello. More"));
    ASSERT_TRUE(caretAt(17));
    EXPECT_FALSE(history->replaceLast("Bye."));
    EXPECT_FALSE(history->deleteLast());
    EXPECT_FALSE(history->revertLast());
    EXPECT_EQ(clipboard.text(), u"hello");
    EXPECT_EQ(notices.shown.last().text, localized("hist.revertCopied"));

    // Moving the caret back behind the insertion makes it editable again.
    ASSERT_TRUE(peer.caret("line", 12));
    ASSERT_TRUE(caretAt(12));
    EXPECT_TRUE(history->replaceLast("Bye."));
    EXPECT_TRUE(peer.waitForText("line", "Note. Bye. More")) << peer.text("line").toStdString();
}

TEST_F(DesktopHistory, TheRevertShortcutPressedAtTheKeyboardReverts)
{
    // The dictation shortcuts watch the same keyboard; our own paste is no key press of the
    // user's for either of them.
    HotkeyMonitor hotkey{keyMonitor, {}, std::nullopt, 120};
    int userKeys = 0;
    hotkey.onUserInput = [&] { ++userKeys; };
    ASSERT_TRUE(hotkey.start());
    XTestKeys user;
    ASSERT_TRUE(user.isOpen());
    prepare("");
    dictate("Hello, world.", "hello world");
    ASSERT_TRUE(shows("Hello, world."));
    ASSERT_TRUE(keyMonitor.isRunning());
    ASSERT_TRUE(testenv::waitFor([&] { return !posts->inFlight(systemUptime()); }));
    userKeys = 0;

    const quint8 control = user.keyCodeOf(XK_Control_L);
    const quint8 alt = user.keyCodeOf(XK_Alt_L);
    const quint8 super = user.keyCodeOf(XK_Super_L);
    const quint8 z = *KeyCodes::xFromMac(6);
    user.press(control);
    user.press(alt);
    user.press(super);
    user.tap(z);
    user.release(super);
    user.release(alt);
    user.release(control);
    EXPECT_TRUE(peer.waitForText("line", "hello world")) << peer.text("line").toStdString();
    ASSERT_TRUE(testenv::waitFor([&] { return !posts->inFlight(systemUptime()); }));
    testenv::pumpFor(100);  // queued notices, if any
    EXPECT_EQ(userKeys, 1); // Z; the modifiers are no key presses, the paste is ours
}

TEST_F(DesktopHistory, TheRevertShortcutDoesNothingWhileOurOwnWindowHasTheKeyboard)
{
    HotkeyMonitor hotkey{keyMonitor, {}, std::nullopt, 120};
    int userKeys = 0; // the Z presses, as the shortcut monitor saw them
    hotkey.onUserInput = [&] { ++userKeys; };
    ASSERT_TRUE(hotkey.start());
    XTestKeys user;
    ASSERT_TRUE(user.isOpen());
    prepare("");
    clipboard.setText(QStringLiteral("mine"));
    dictate("Hello, world.", "hello world");
    ASSERT_TRUE(shows("Hello, world."));
    ASSERT_TRUE(testenv::waitFor([&] { return !posts->inFlight(systemUptime()); }));
    // The user's clipboard is back once the paste is done with it; a revert would replace it.
    ASSERT_TRUE(testenv::waitFor([&] { return clipboard.text() == u"mine"; }));
    const std::optional<QString> clipboardBefore = clipboard.text();
    const auto revertKeys = [&] {
        const quint8 control = user.keyCodeOf(XK_Control_L);
        const quint8 alt = user.keyCodeOf(XK_Alt_L);
        const quint8 super = user.keyCodeOf(XK_Super_L);
        user.press(control);
        user.press(alt);
        user.press(super);
        user.tap(*KeyCodes::xFromMac(6));
        user.release(super);
        user.release(alt);
        user.release(control);
    };

    // One of our windows (the settings window, say) has the keyboard.
    QWidget ours;
    ours.show();
    ours.activateWindow();
    // The window the shortcut's handler asks about, not only the active widget.
    ASSERT_TRUE(testenv::waitFor([&] {
        return QApplication::activeWindow() == &ours &&
               QGuiApplication::focusWindow() == ours.windowHandle();
    }));
    userKeys = 0;
    revertKeys();
    ASSERT_TRUE(testenv::waitFor([&] { return userKeys == 1; }));
    testenv::pumpFor(200); // the revert, had it started
    ASSERT_EQ(QGuiApplication::focusWindow(), ours.windowHandle())
        << "the keyboard left our window while the keys were pressed";
    EXPECT_EQ(peer.text("line"), u"Hello, world.");
    EXPECT_EQ(clipboard.text(), clipboardBefore);

    // Pressed with the field's application in front, the same keys revert (the test above).
}
