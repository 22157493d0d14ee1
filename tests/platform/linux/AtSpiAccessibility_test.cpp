// services: x11 dbus atspi
// The AT-SPI layer against a real Qt application on a private accessibility bus.
#include "platform/linux/AtSpiAccessibility.h"

#include "TestEnv.h"
#include "TextFieldPeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <csignal>

namespace {

// Sets the session's accessibility switch through the standard D-Bus properties interface. The
// value is wrapped in a QDBusVariant because Set expects a variant and a bare bool would not match
// its signature. The call blocks, and an error or a time-out gives false.
bool setEnabled(bool on)
{
    QDBusMessage m = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                    "org.freedesktop.DBus.Properties", "Set");
    m << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
      << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(m).type() == QDBusMessage::ReplyMessage;
}

struct AtSpi : ::testing::Test
{
    AtSpiAccessibility a11y;
    // The fixture is built anew for each test, so each has its own application and one test may
    // stop or kill it without disturbing the next.
    TextFieldPeer peer;
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_TRUE(peer.start());
    }
    // The focus as the layer sees it, once the peer's focus change has reached the bus.
    std::optional<AccessibleRef> focusOn(const QString& field)
    {
        if (!peer.focus(field))
            return std::nullopt;
        std::optional<AccessibleRef> found;
        // Right after a change the bus may still report the previous focus. The process id cannot
        // tell two fields of one application apart, so the role is compared too, and for "line" a
        // readable selection, which a button does not have. Each poll takes new deadlines, so an
        // earlier slow answer does not use up a later one's time.
        testenv::waitFor([&] {
            found = a11y.focusedElement(Accessibility::callDeadline());
            return found && a11y.processId(*found, Accessibility::callDeadline()) == peer.pid() &&
                   a11y.role(*found, Accessibility::callDeadline()) ==
                       (field == u"password" ? Accessibility::Role::passwordText
                                             : Accessibility::Role::other) &&
                   (field != u"line" || a11y.selectedRange(*found, Accessibility::callDeadline()));
        });
        return found;
    }
};

} // namespace

TEST_F(AtSpi, TrustFollowsTheSessionSwitch)
{
    EXPECT_TRUE(a11y.isTrusted(Accessibility::callDeadline()));
    ASSERT_TRUE(setEnabled(false));
    EXPECT_FALSE(a11y.isTrusted(Accessibility::callDeadline()));
    // The switch belongs to the session and not to this object, so turning it on again also
    // restores it for tests that follow on the same bus.
    ASSERT_TRUE(setEnabled(true));
    EXPECT_TRUE(a11y.isTrusted(Accessibility::callDeadline()));
}

TEST_F(AtSpi, FindsTheFocusedFieldAndItsRole)
{
    const auto line = focusOn("line");
    ASSERT_TRUE(line);
    EXPECT_EQ(a11y.processId(*line, Accessibility::callDeadline()), peer.pid());
    EXPECT_EQ(a11y.role(*line, Accessibility::callDeadline()), Accessibility::Role::other);

    const auto password = focusOn("password");
    ASSERT_TRUE(password);
    // Both fields live in one process, so a reference has to identify the element and not just the
    // application.
    EXPECT_NE(*password, *line);
    EXPECT_EQ(a11y.role(*password, Accessibility::callDeadline()),
              Accessibility::Role::passwordText);
}

TEST_F(AtSpi, CaretSelectionAndTextCountUtf16Units)
{
    // "😀" is one code point for AT-SPI and two UTF-16 units for the core.
    const QString text = QStringLiteral("a😀b. c");
    ASSERT_TRUE(peer.set("line", text));
    const auto line = focusOn("line");
    ASSERT_TRUE(line);
    // A function and not a stored deadline: a single one would run out during the waits below and
    // make later calls fail.
    const auto d = [] { return Accessibility::callDeadline(); };

    // In UTF-16 units a is 0, the emoji 1 and 2, b 3, the full stop 4, the space 5 and c 6: seven
    // units but six code points. The bus reports this caret as 4, so an offset passed on
    // unconverted would give {4, 0}.
    ASSERT_TRUE(peer.caret("line", 5)); // after "a😀b."
    ASSERT_TRUE(testenv::waitFor([&] {
        return a11y.selectedRange(*line, d()) == TextRange{5, 0};
    })) << a11y.selectedRange(*line, d()).value_or(TextRange{-1, -1}).location;
    EXPECT_EQ(a11y.text(*line, {4, 1}, d()), u".");
    EXPECT_EQ(a11y.text(*line, {1, 2}, d()), u"😀");
    EXPECT_EQ(a11y.text(*line, {0, 7}, d()), text);
    EXPECT_EQ(a11y.text(*line, {0, 0}, d()), u"");
    // Asks for units 6 and 7 of a text that ends after 6. The answer is no text at all, not a
    // shortened "c", while the empty range above gives an empty string.
    EXPECT_EQ(a11y.text(*line, {6, 2}, d()), std::nullopt); // past the end

    // The peer takes a start and an end, whereas TextRange holds a start and a length, so 3 to 7
    // is read back as {3, 4}.
    ASSERT_TRUE(peer.select("line", 3, 7));
    ASSERT_TRUE(testenv::waitFor([&] {
        return a11y.selectedRange(*line, d()) == TextRange{3, 4};
    }));

    ASSERT_TRUE(peer.caret("line", 0));
    ASSERT_TRUE(testenv::waitFor([&] {
        return a11y.selectedRange(*line, d()) == TextRange{0, 0};
    }));
}

TEST_F(AtSpi, SelectingARangeLandsOnTheSameUtf16Units)
{
    const auto d = [] { return Accessibility::callDeadline(); };
    for (const QString& field : {QStringLiteral("line"), QStringLiteral("text")}) {
        SCOPED_TRACE(field.toStdString());
        ASSERT_TRUE(peer.set(field, QStringLiteral("a😀b. c")));
        const auto element = focusOn(field);
        ASSERT_TRUE(element);
        // focusOn waits for a readable selection only on "line", so the wait is repeated here for
        // the sake of "text".
        ASSERT_TRUE(testenv::waitFor([&] { return a11y.selectedRange(*element, d()); }));

        // Units {1, 3} are code points 1 up to 3 on the bus. The range is read back at once,
        // without a wait, so the change must have taken effect by the time setSelection returns.
        EXPECT_TRUE(a11y.setSelection(*element, {1, 3}, d())); // "😀b"
        EXPECT_EQ(a11y.selectedRange(*element, d()), (TextRange{1, 3}));
        EXPECT_TRUE(a11y.setSelection(*element, {3, 4}, d())); // a selection moved
        EXPECT_EQ(a11y.selectedRange(*element, d()), (TextRange{3, 4}));
        EXPECT_TRUE(a11y.setSelection(*element, {5, 0}, d())); // a plain caret
        EXPECT_EQ(a11y.selectedRange(*element, d()), (TextRange{5, 0}));
    }
    // No application owns this bus name, so the call has to report failure.
    EXPECT_FALSE(a11y.setSelection({":1.999", "/gone"}, {0, 1}, d()));
}

TEST_F(AtSpi, AnElementWithoutTextGivesNothing)
{
    ASSERT_TRUE(peer.focus("button"));
    std::optional<AccessibleRef> button;
    // The missing selection is what tells the button from a text field of the same process.
    ASSERT_TRUE(testenv::waitFor([&] {
        button = a11y.focusedElement(Accessibility::callDeadline());
        return button && a11y.processId(*button, Accessibility::callDeadline()) == peer.pid() &&
               !a11y.selectedRange(*button, Accessibility::callDeadline());
    }));
    EXPECT_EQ(a11y.text(*button, {0, 1}, Accessibility::callDeadline()), std::nullopt);
    EXPECT_FALSE(a11y.setSelection(*button, {0, 1}, Accessibility::callDeadline()));
}

TEST_F(AtSpi, AHungOrDeadApplicationCostsAtMostTheTimeOut)
{
    const auto line = focusOn("line");
    ASSERT_TRUE(line);
    // A stopped process keeps its bus connection but answers nothing, so a call can end only by
    // its time-out. The killed process further down has left the bus, which is the other way to
    // fail.
    ASSERT_EQ(::kill(pid_t(peer.pid()), SIGSTOP), 0);
    QElapsedTimer t;
    t.start();
    // All three calls share this deadline: the first may use it up, and the others must then give
    // up at once instead of waiting again.
    const QDeadlineTimer deadline = Accessibility::callDeadline();
    EXPECT_EQ(a11y.selectedRange(*line, deadline), std::nullopt);
    EXPECT_EQ(a11y.text(*line, {0, 1}, deadline), std::nullopt);
    EXPECT_EQ(a11y.focusedElement(deadline), std::nullopt);
    EXPECT_LT(t.elapsed(), 400); // one budget of 100 ms for all three, with room for a slow box
    ::kill(pid_t(peer.pid()), SIGCONT);

    peer.raw().kill();
    // Waits for the process to be gone, so that the clock below measures calls to a dead
    // application and not its ending.
    peer.raw().waitForFinished();
    t.restart();
    EXPECT_EQ(a11y.selectedRange(*line, Accessibility::callDeadline()), std::nullopt);
    EXPECT_EQ(a11y.role(*line, Accessibility::callDeadline()), std::nullopt);
    EXPECT_LT(t.elapsed(), 400);
}

TEST(AtSpiOffsets, CodePointsBecomeUtf16Units)
{
    struct Case
    {
        const char16_t* text;
        qint64 codePoints;
        std::optional<qsizetype> units;
    };
    // The emoji takes two units, so two code points of "a😀b" are 1 + 2 = 3 units. A count equal to
    // the length is valid, and only a larger one has no answer.
    const Case cases[] = {
        {u"", 0, 0},
        {u"abc", 2, 2},
        {u"a😀b", 2, 3},
        {u"😀😀", 2, 4},
        {u"abc", 4, std::nullopt}, // past the text
        {u"a\xd83d", 2, 2},        // a lone surrogate counts as one
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtSpiAccessibility::utf16Length(QString::fromUtf16(c.text), c.codePoints),
                  c.units)
            << QString::fromUtf16(c.text).toStdString() << " " << c.codePoints;
}

TEST(AtSpiOffsets, Utf16UnitsBecomeCodePoints)
{
    struct Case
    {
        const char16_t* text;
        qsizetype units;
        std::optional<qint64> codePoints;
    };
    // The way back has one more case without an answer: unit 2 of "a😀b" lies inside the emoji, and
    // no code point starts there. Unit 3 lies just after it and gives 2.
    const Case cases[] = {
        {u"", 0, 0},
        {u"abc", 2, 2},
        {u"a😀b", 3, 2},
        {u"a😀b", 4, 3},
        {u"a😀b", 2, std::nullopt}, // between the halves of the pair
        {u"abc", 4, std::nullopt}, // past the text
        {u"a\xd83d", 2, 2},        // a lone surrogate counts as one
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtSpiAccessibility::codePointCount(QString::fromUtf16(c.text), c.units),
                  c.codePoints)
            << QString::fromUtf16(c.text).toStdString() << " " << c.units;
}
