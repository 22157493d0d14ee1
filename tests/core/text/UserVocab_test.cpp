/*
 * Checks the rules of the user's own term list: how alias text is split, when a new entry is
 * accepted, how a term is looked up and which entries go out when a session starts. Most tests run
 * a table of cases through one function and compare the full result. UserVocab::add changes the
 * list it is given and answers nullopt on success or an AddError on refusal, so its tests look at
 * both the answer and the list afterwards. No list is shared between tests.
 */
#include "core/text/UserVocab.h"

#include <gtest/gtest.h>

using UserVocab::AddError;

namespace {

// The terms run from term0 to term(count - 1) without aliases. The add cases rely on this: "TERM3"
// collides in a list of 10 and "term7" in a list of 50.
QList<UserVocabEntry> numbered(int count)
{
    QList<UserVocabEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(UserVocabEntry{QStringLiteral("term%1").arg(i), {}});
    return list;
}

} // namespace

// The comma, U+3001 and U+FF0C separate aliases, while spaces inside a piece stay. Repeats are
// dropped after the first, by canonical equivalence but with case kept apart, and fullwidth
// letters are not folded to ASCII.
TEST(UserVocab, ParseAliasesSplitsTrimsAndDropsRepeats)
{
    const struct
    {
        QString text;
        QStringList aliases;
    } cases[] = {
        {"a, b\u3001c\uFF0Cd", {"a", "b", "c", "d"}},
        {",,a,, a ,", {"a"}},
        {" , \u3001 \uFF0C\t\n,", {}},
        {"", {}},
        {"Kube, kube, KUBE", {"Kube", "kube", "KUBE"}}, // case matters
        {"  multi word alias ,\nnext\r\n", {"multi word alias", "next"}},
        {"caf\u00E9, cafe\u0301", {"caf\u00E9"}}, // the same text, composed differently
        {"\uFF2B\uFF38, \u30AF\u30D9", {"\uFF2B\uFF38", "\u30AF\u30D9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserVocab::parseAliases(c.text), c.aliases) << c.text.toStdString();
}

// Cases with two faults pin the order of the checks: empty and tooLong each win over
// tooManyAliases, which wins over duplicate, which wins over full. Length counts visible
// characters, so 40 letters each followed by U+0301 pass although they take 80 code units.
TEST(UserVocab, AddChecksInOrderAndLeavesTheListOnRefusal)
{
    const QString long41 = QString(41, QLatin1Char('x'));
    const struct
    {
        const char* what;
        QString term;
        QString aliases;
        // Entries already in the list before the call; at 50 the list is full.
        qsizetype listSize;
        std::optional<AddError> expected;
    } cases[] = {
        {"plain", "Kubernetes", "kube, k8s", 0, std::nullopt},
        {"empty after trimming", " \n\t", "", 0, AddError::empty},
        {"empty beats too many aliases", "", "a, b, c, d", 0, AddError::empty},
        {"40 characters", QString(40, QLatin1Char('x')), "", 0, std::nullopt},
        {"41 characters", long41, "", 0, AddError::tooLong},
        {"40 Hangul syllables", QString(40, QChar(0xD55C)), "", 0, std::nullopt},
        {"40 decomposed letters", QString::fromUtf8("e\u0301").repeated(40), "", 0, std::nullopt},
        {"alias of 41", "term", "ok, " + long41, 0, AddError::tooLong},
        {"too long beats too many", "term", "a, b, c, " + long41, 0, AddError::tooLong},
        {"four aliases", "term", "a, b, c, d", 0, AddError::tooManyAliases},
        {"alias equal to the term is dropped first", "term", "a, term, b, c", 0, std::nullopt},
        {"duplicate ignoring case", "TERM3", "", 10, AddError::duplicate},
        {"too many aliases beats duplicate", "term3", "a, b, c, d", 10, AddError::tooManyAliases},
        {"full", "new", "", 50, AddError::full},
        {"duplicate beats full", "term7", "", 50, AddError::duplicate},
        {"empty beats full", "", "", 50, AddError::empty},
    };
    for (const auto& c : cases) {
        QList<UserVocabEntry> list = numbered(int(c.listSize));
        // The copy keeps the old contents even though QList shares its data, because a write by
        // add detaches the list first.
        const QList<UserVocabEntry> before = list;
        EXPECT_EQ(UserVocab::add(c.term, c.aliases, list), c.expected) << c.what;
        if (c.expected)
            EXPECT_EQ(list, before) << c.what;
        else
            EXPECT_EQ(list.size(), before.size() + 1) << c.what;
    }
}

TEST(UserVocab, AddAppendsTheTrimmedTermWithItsAliases)
{
    QList<UserVocabEntry> list = numbered(2);
    // The second alias equals the trimmed term and is dropped, which leaves kube and k8s in their
    // order.
    EXPECT_EQ(UserVocab::add("  Kubernetes\n", "kube\u3001Kubernetes, k8s", list), std::nullopt);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.last(), (UserVocabEntry{"Kubernetes", {"kube", "k8s"}}));

    // A term that is another entry's alias is a new term.
    EXPECT_EQ(UserVocab::add("kube", "", list), std::nullopt);
    EXPECT_EQ(list.last(), (UserVocabEntry{"kube", {}}));
}

TEST(UserVocab, ContainsComparesTermsIgnoringCase)
{
    const QList<UserVocabEntry> list{UserVocabEntry{"PostgreSQL", {"postgres"}},
                                     UserVocabEntry{"caf\u00E9", {}},
                                     UserVocabEntry{"\u00C4rger", {}}};
    EXPECT_TRUE(UserVocab::contains("postgresql", list));
    EXPECT_TRUE(UserVocab::contains("CAFE\u0301", list)); // decomposed, other case
    // Case is ignored beyond ASCII too: U+00E4 finds the entry written with U+00C4.
    EXPECT_TRUE(UserVocab::contains("\u00E4RGER", list));
    EXPECT_FALSE(UserVocab::contains("postgres", list)); // aliases are not terms
    EXPECT_FALSE(UserVocab::contains("", list));
    EXPECT_FALSE(UserVocab::contains("PostgreSQL", {}));
}

TEST(UserVocab, TakesAnyUnicode)
{
    // Half of a surrogate pair, which is not valid text by itself but can still occur in a
    // QString.
    const QString lone = QString(QChar(0xD800));
    QList<UserVocabEntry> list;
    EXPECT_EQ(UserVocab::add(lone + "x", lone + ", \u0301\u0301, " + QString(QChar(0xDFFF)), list),
              std::nullopt);
    ASSERT_EQ(list.size(), 1);
    // The lone high surrogate, the two bare combining marks and the lone low surrogate count as
    // three different aliases.
    EXPECT_EQ(list[0].aliases.size(), 3);
    EXPECT_TRUE(UserVocab::contains(lone + "X", list));
    // A combining mark piles onto one character: 100 marks after a letter are one.
    EXPECT_EQ(UserVocab::add("a" + QString(100, QChar(0x0301)), "", list), std::nullopt);
}

TEST(UserVocab, StartFieldSendsAtMostFiftyAndNothingForCommands)
{
    const QList<UserVocabEntry> many = numbered(51);
    // Of 51 entries the first fifty go out, term0 to term49, and the last is left off.
    EXPECT_EQ(UserVocab::startField(many, SessionKind::dictation), many.mid(0, 50));
    EXPECT_EQ(UserVocab::startField(numbered(50), SessionKind::dictation), numbered(50));
    EXPECT_EQ(UserVocab::startField(numbered(1), SessionKind::dictation), numbered(1));
    // An empty list gives no field at all, not an empty one.
    EXPECT_EQ(UserVocab::startField({}, SessionKind::dictation), std::nullopt);
    EXPECT_EQ(UserVocab::startField(many, SessionKind::command), std::nullopt);
}
