// services: x11 dbus atspi
// Text insertion into a real application: XTest chords, the X clipboard, AT-SPI caret reads.
#include "app/dictation/TextInserter.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/XTestKeySender.h"

#include "FakeFrontAppMonitor.h"
#include "ManualClock.h"
#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>

namespace {

using Result = TextInserter::Result;

// Switches the session-wide IsEnabled property of the accessibility bus, so the effect outlasts
// the object or test that calls it. The call blocks for the answer; an error reply or a time-out
// gives false.
bool setAccessibility(bool on)
{
    QDBusMessage m = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                    "org.freedesktop.DBus.Properties", "Set");
    // Properties.Set takes two strings and a variant. QDBusVariant makes the bool travel as that
    // variant; a bare bool would give the call another signature.
    m << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
      << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
}

struct Desktop : ::testing::Test
{
    TextFieldPeer peer;
    ClipboardPasteboard clipboard;
    ClipboardPasteboard selection{QClipboard::Selection};
    XTestKeySender keys{std::make_shared<OwnKeyPosts>()};
    AtSpiAccessibility a11y;
    FakeFrontAppMonitor frontApp; // the window manager's part: Xvfb runs none
    // Time stands still for an inserter given this clock until a test advances it, so a restore
    // comes due at a chosen moment.
    ManualClock clock;
    // Declared last, so it is destroyed before the clipboards, key sender and clock handed to it.
    std::unique_ptr<TextInserter> inserter;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_TRUE(peer.start());
        frontApp.front = RunningApp{peer.pid(), "ombrix-text-field", "Text fields"};
        inserter =
            std::make_unique<TextInserter>(clipboard, &selection, keys, a11y, frontApp, &clock);
    }
    // One test switches accessibility off, and the session bus would keep that for the next test.
    // TearDown also runs after a failed assertion.
    void TearDown() override { setAccessibility(true); }

    // The field holds `text` with the caret at its end and the focus, as AT-SPI sees it.
    void prepare(const QString& field, const QString& text)
    {
        ASSERT_TRUE(peer.set(field, text));
        ASSERT_TRUE(peer.focus(field));
        // The peer's answer alone does not prove that AT-SPI has caught up, so this polls what the
        // inserter will read. For "end." the range has to be {4, 0}: caret after four characters,
        // nothing selected. A password field is recognised by its role instead.
        ASSERT_TRUE(testenv::waitFor([&] {
            const auto e = a11y.focusedElement(Accessibility::callDeadline());
            if (!e || a11y.processId(*e, Accessibility::callDeadline()) != peer.pid())
                return false;
            const auto r = a11y.selectedRange(*e, Accessibility::callDeadline());
            const bool password = field == u"password";
            return password ? a11y.role(*e, Accessibility::callDeadline()) ==
                                  Accessibility::Role::passwordText
                            : r == TextRange{text.size(), 0};
        }));
    }
    void userCopies(const QString& text, bool image)
    {
        ASSERT_TRUE(peer.copy(text, image));
        // Waits until this process sees the copy too, so a following insertion finds the new
        // content and not the previous one.
        ASSERT_TRUE(testenv::waitFor([&] { return clipboard.text() == text; }));
    }
    // Moves the clock on to the restore.
    void waitRestoreDelay() { clock.advance(TextInserter::restoreDelayMs / 1000.0); }
};

} // namespace

// On the main thread's own clock, as the application has it: the restore comes in real time.
TEST_F(Desktop, HelloAfterAFullStopGetsASpaceAndTheClipboardComesBack)
{
    // Replaces the fixture's inserter with one that has no manual clock, which is why real time is
    // pumped below.
    inserter = std::make_unique<TextInserter>(clipboard, &selection, keys, a11y, frontApp);
    userCopies("user's text", true);
    prepare("line", "end.");
    EXPECT_EQ(inserter->insert("Hello"), Result::inserted);
    EXPECT_TRUE(peer.waitForText("line", "end. Hello")) << peer.text("line").toStdString();
    EXPECT_EQ(inserter->lastPrefix, u" ");
    EXPECT_EQ(inserter->lastInsert, (TextInserter::LastInsert{qint32(peer.pid()), false}));
    testenv::pumpFor(TextInserter::restoreDelayMs + 200);
    const QJsonObject back = peer.clipboard();
    EXPECT_EQ(back.value("text").toString(), u"user's text");
    // The copy carried an image beside the text, and both have to come back.
    EXPECT_EQ(back.value("image").toArray(), (QJsonArray{4, 3}));
}

TEST_F(Desktop, AtTheStartOfAnEmptyFieldNoSpace)
{
    prepare("text", "");
    // Even with an earlier insertion into the same process on record, the empty field read through
    // AT-SPI decides: no space.
    inserter->lastInsert = TextInserter::LastInsert{qint32(peer.pid()), true};
    EXPECT_EQ(inserter->insert("Hello"), Result::inserted);
    EXPECT_TRUE(peer.waitForText("text", "Hello")) << peer.text("text").toStdString();
}

TEST_F(Desktop, ACopyMeanwhileIsNotOverwritten)
{
    userCopies("user's text", false);
    prepare("line", "");
    EXPECT_EQ(inserter->insert("Hello"), Result::inserted);
    // The paste must have landed before the next copy, or the field could receive that copy's
    // text.
    ASSERT_TRUE(peer.waitForText("line", "Hello"));
    userCopies("copied meanwhile", false);
    waitRestoreDelay();
    EXPECT_EQ(peer.clipboard().value("text").toString(), u"copied meanwhile");
}

TEST_F(Desktop, APasswordFieldIsLeftAloneAndSoIsTheClipboard)
{
    userCopies("user's text", false);
    prepare("password", "secret");
    EXPECT_EQ(inserter->insert("Hello"), Result::secureInput);
    // No change is expected that could be waited for, so the peer is asked for its state.
    peer.command({{"cmd", "get"}});
    EXPECT_EQ(peer.text("password"), u"secret");
    EXPECT_EQ(peer.clipboard().value("text").toString(), u"user's text");
}

TEST_F(Desktop, WithoutAccessibilityTheTextIsOnlyOnTheClipboard)
{
    userCopies("user's text", false);
    prepare("line", "end.");
    // Comes after prepare, which needs AT-SPI to confirm the focus and caret.
    ASSERT_TRUE(setAccessibility(false));
    EXPECT_EQ(inserter->insert("Hello"), Result::noAccessibility);
    // Even past the restore delay the dictated text stays, as it was never pasted and the
    // clipboard is its only place.
    waitRestoreDelay();
    const QJsonObject seen = peer.clipboard();
    EXPECT_EQ(seen.value("text").toString(), u"Hello");
    EXPECT_FALSE(seen.contains("marker"));
    peer.command({{"cmd", "get"}});
    EXPECT_EQ(peer.text("line"), u"end.");
}
