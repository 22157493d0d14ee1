/*
 * Checks the rule that decides whether the last inserted text may still be edited. usable() looks
 * at age and front app; decide() goes on to the selection and then reads the text before the
 * caret, giving a range to replace or a reason to refuse. canRestore() makes the same early checks
 * for putting deleted text back, but compares the caret with a known start instead of reading.
 * Time, app and selection are passed in, so the tests need no real clock or text field.
 */
#include "core/text/LastInsertionRule.h"

#include <gtest/gtest.h>

#include <vector>

using LastInsertionRule::Decision;
using LastInsertionRule::Refusal;
using LastInsertionRule::Selection;

namespace {

const QDateTime kAt(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC);
constexpr qint32 kPid = 4242;

// The first two strings are what stands in the field, " " + "Hello", so the length to find is 1 +
// 5 = 6 units. The third does not count towards it.
LastInsertion hello()
{
    return LastInsertion{QStringLiteral(" "), QStringLiteral("Hello"), QStringLiteral("hello"),
                         kPid, kAt};
}

Decision refused(Refusal r)
{
    return Decision{Decision::Refuse{r}};
}
Decision replace(qsizetype location, qsizetype length)
{
    return Decision{Decision::Replace{location, length}};
}

// A focused text field: answers reads from its text and records what was asked.
struct Field
{
    explicit Field(std::optional<QString> text)
        : text(std::move(text))
    {}

    std::optional<QString> text;
    std::vector<std::pair<qsizetype, qsizetype>> reads;

    // The returned function holds a pointer to this Field, so the Field must outlive it and stay
    // in place.
    LastInsertionRule::ReadText reader()
    {
        return [this](qsizetype location, qsizetype length) -> std::optional<QString> {
            reads.emplace_back(location, length);
            // A range outside the text is answered like an unreadable field. The request was
            // logged before this check, so failed reads are counted too.
            if (!text || location < 0 || location + length > text->size())
                return std::nullopt;
            return text->mid(location, length);
        };
    }
};

} // namespace

void PrintTo(const Decision& d, std::ostream* os)
{
    if (const auto* r = std::get_if<Decision::Replace>(&d.value))
        *os << "replace(" << r->location << ", " << r->length << ")";
    else
        *os << "refuse(" << int(std::get<Decision::Refuse>(d.value).reason) << ")";
}

TEST(LastInsertionRule, UsableWithinTheWindowInTheSameApp)
{
    const struct
    {
        // The window is 60000 ms and includes its end. A negative age is refused as expired, so a
        // clock set back does not extend the window.
        qint64 msecsAfter;
        std::optional<qint32> front;
        std::optional<Refusal> expected;
    } cases[] = {
        {0, kPid, std::nullopt},
        {60000, kPid, std::nullopt}, // exactly the window is still inside
        {60001, kPid, Refusal::expired},
        {-1000, kPid, Refusal::expired}, // the clock went back
        {1000, std::nullopt, Refusal::otherApp},
        {1000, kPid + 1, Refusal::otherApp},
        {90000, kPid + 1, Refusal::expired}, // time is checked before the app
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastInsertionRule::usable(hello(), kAt.addMSecs(c.msecsAfter), c.front),
                  c.expected)
            << c.msecsAfter << " ms";
    EXPECT_EQ(LastInsertionRule::usable(std::nullopt, kAt, kPid), Refusal::nothing);
}

TEST(LastInsertionRule, DecideFindsTheInsertionEndingAtTheCaret)
{
    Field field{QStringLiteral("Some earlier text") + QStringLiteral(" Hello")}; // 17 + 6
    const QDateTime now = kAt.addSecs(5);
    const qsizetype caret = field.text->size();
    // The text has 17 + 6 = 23 units, so with the caret at 23 the range starts at 23 - 6 = 17.
    // Exactly that range must be read, and just once.
    EXPECT_EQ(LastInsertionRule::decide(hello(), now, kPid, Selection{caret, 0}, field.reader()),
              replace(caret - 6, 6));
    ASSERT_EQ(field.reads.size(), 1u);
    EXPECT_EQ(field.reads[0], std::make_pair(caret - 6, qsizetype(6)));
}

TEST(LastInsertionRule, DecideRefusesInItsFixedOrder)
{
    const QDateTime now = kAt.addSecs(5);
    // Both field strings are empty, so there is nothing to look for, even though the third string
    // is not. It must be refused without a read.
    const LastInsertion empty{QString(), QString(), QStringLiteral("x"), kPid, kAt};
    const struct
    {
        const char* what;
        std::optional<LastInsertion> last;
        QDateTime now;
        std::optional<qint32> front;
        std::optional<Selection> selection;
        std::optional<QString> textInRange; // what the field answers for the asked range
        Decision expected;
        // The field is read last, once the other checks have passed. A caret at 5 is refused
        // without a read because 5 - 6 lies before the start. Rows with several problems at once
        // fix the order: time, then app, then selection.
        bool reads;
    } cases[] = {
        {"caret at 20, same text", hello(), now, kPid, Selection{20, 0}, " Hello", replace(14, 6),
         true},
        {"caret at 5", hello(), now, kPid, Selection{5, 0}, " Hello", refused(Refusal::mismatch),
         false},
        {"other text before the caret", hello(), now, kPid, Selection{20, 0}, " Hallo",
         refused(Refusal::mismatch), true},
        {"unreadable text", hello(), now, kPid, Selection{20, 0}, std::nullopt,
         refused(Refusal::unreadable), true},
        {"selection of 3", hello(), now, kPid, Selection{20, 3}, " Hello",
         refused(Refusal::hasSelection), false},
        {"no selection", hello(), now, kPid, std::nullopt, " Hello", refused(Refusal::unreadable),
         false},
        {"empty insertion", empty, now, kPid, Selection{20, 0}, "", refused(Refusal::mismatch),
         false},
        {"nothing", std::nullopt, now, kPid, Selection{20, 0}, " Hello", refused(Refusal::nothing),
         false},
        {"expired, other app, selection", hello(), kAt.addSecs(61), kPid + 1, Selection{20, 3},
         " Hello", refused(Refusal::expired), false},
        {"other app with a selection", hello(), now, kPid + 1, Selection{20, 3}, " Hello",
         refused(Refusal::otherApp), false},
        {"no front app", hello(), now, std::nullopt, Selection{20, 0}, " Hello",
         refused(Refusal::otherApp), false},
    };
    for (const auto& c : cases) {
        int calls = 0;
        const auto read = [&](qsizetype, qsizetype) {
            ++calls;
            return c.textInRange;
        };
        EXPECT_EQ(LastInsertionRule::decide(c.last, c.now, c.front, c.selection, read), c.expected)
            << c.what;
        EXPECT_EQ(calls, c.reads ? 1 : 0) << c.what;
    }
}

TEST(LastInsertionRule, DecideComparesUnderCanonicalEquivalence)
{
    // The field spells "Å" as the Angstrom sign, which is canonically the same letter and
    // as long in UTF-16 units.
    const LastInsertion inserted{QString(), QString::fromUtf8("\u00C5x"), "ax", kPid, kAt};
    // The range is ignored and the other spelling returned, so comparing unit by unit would refuse
    // it. With 2 units and the caret at 2, the range starts at 0.
    const auto read = [](qsizetype, qsizetype) -> std::optional<QString> {
        return QString::fromUtf8("\u212Bx"); // ANGSTROM SIGN, canonically Å
    };
    EXPECT_EQ(LastInsertionRule::decide(inserted, kAt, kPid, Selection{2, 0}, read), replace(0, 2));
}

TEST(LastInsertionRule, LengthsAreUtf16Units)
{
    // One space and one emoji outside the Basic Multilingual Plane: n = 3.
    const LastInsertion emoji{QStringLiteral(" "), QString::fromUtf8("\U0001F600"), "", kPid, kAt};
    Field field{QStringLiteral("ab ") + QString::fromUtf8("\U0001F600")};
    // The emoji takes two units, so "ab " plus the emoji puts the caret at 5, and 5 - 3 = 2 is the
    // start. With the caret at 2 the start would be -1, hence the mismatch below.
    EXPECT_EQ(LastInsertionRule::decide(emoji, kAt, kPid, Selection{5, 0}, field.reader()),
              replace(2, 3));
    EXPECT_EQ(LastInsertionRule::decide(emoji, kAt, kPid, Selection{2, 0}, field.reader()),
              refused(Refusal::mismatch));
}

TEST(LastInsertionRule, CanRestoreOnlyWhereTheTextBegan)
{
    LastInsertion deleted = hello();
    // The window now runs from 30 s to 90 s after kAt. A time of 80 s is inside it although it is
    // more than 60 s after the insertion, and 91 s is outside.
    deleted.at = kAt.addSecs(30); // the deletion moved the window
    const QDateTime now = kAt.addSecs(80);
    const struct
    {
        QDateTime now;
        std::optional<qint32> front;
        std::optional<Selection> selection;
        std::optional<Refusal> expected;
    } cases[] = {
        {now, kPid, Selection{14, 0}, std::nullopt},
        {now, kPid, Selection{15, 0}, Refusal::mismatch},
        {now, kPid, Selection{14, 2}, Refusal::hasSelection},
        {now, kPid, std::nullopt, Refusal::unreadable},
        {now, std::nullopt, Selection{14, 0}, Refusal::otherApp},
        {kAt.addSecs(91), kPid + 1, std::nullopt, Refusal::expired},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastInsertionRule::canRestore(deleted, 14, c.now, c.front, c.selection),
                  c.expected);
}
