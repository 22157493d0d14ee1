/*
 * Feeds small source, manifest and Markdown texts to a collector and checks which terms it offers,
 * with what spelling, sources, files and score, and in what order. Each test adds its files first
 * and ranks afterwards, because a score depends on how many files a term was found in. The
 * common-word test is passed in as a function, so a test can fix its answer, count the calls or
 * end the ranking from inside it. The later tests use thousands of generated names to check the
 * limits on table size, on the number of questions asked and on time.
 */
#include "core/vocab/ProjectTermCollector.h"

#include "FakeSpellChecker.h"
#include "VocabPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Fixed answers to the common-word test. With this one no word counts as ordinary, so nothing is
// refused or marked down for being common.
const ProjectScan::IsCommon never = [](const QString&) { return false; };
const ProjectScan::IsCommon always = [](const QString&) { return true; };

QList<ProjectTerm> termsOf(const ProjectTermCollector& collector,
                           const ProjectScan::IsCommon& isCommon = never,
                           const QList<UserVocabEntry>& excluding = {},
                           const QSet<QString>& hidden = {})
{
    // The limit of 1000 is far above what the small tests produce, but it does cut the largest
    // one: 20000 generated classes come back as 1000 terms.
    return collector.terms(excluding, hidden, isCommon, 1000);
}

// A copy, so that a list made for the lookup alone may end with the statement.
std::optional<ProjectTerm> find(const QList<ProjectTerm>& terms, const QString& term)
{
    // The comparison is exact, case included, which lets a test tell MyApp from myapp and GTK from
    // Gtk.
    for (const ProjectTerm& t : terms) {
        if (t.term == term) {
            return t;
        }
    }
    return std::nullopt;
}

ProjectTermSourceSet sourcesOf(std::initializer_list<ProjectTermSource> list)
{
    ProjectTermSourceSet set;
    for (ProjectTermSource source : list) {
        set.insert(source);
    }
    return set;
}

} // namespace

TEST(ProjectTermCollector, TheFolderNameAloneIsATerm)
{
    // No file is added, so the term rests on the folder name alone. Its score still uses log(2),
    // the same value one file gives, rather than log(1) = 0, which would wipe out the weight of
    // 5.0. The factor 1.2 goes with the capital inside MyApp.
    const ProjectTermCollector collector(QStringLiteral("MyApp"));
    const QList<ProjectTerm> terms = termsOf(collector);
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms[0].term, QString("MyApp"));
    EXPECT_EQ(terms[0].sources, QList<ProjectTermSource>({ProjectTermSource::projectName}));
    EXPECT_EQ(terms[0].fileCount, 0);
    EXPECT_TRUE(terms[0].files.isEmpty());
    EXPECT_NEAR(terms[0].score, 1.2 * (5.0 * std::log(2.0)), 1e-9);
}

TEST(ProjectTermCollector, AFolderNameFoundInCodeKeepsItsSpellingAndGainsTheSource)
{
    // The folder is spelled in lower case and the code in mixed case. Both must fall into one
    // entry: the code's spelling is shown, projectName joins the sources, and no second term
    // "myapp" appears.
    ProjectTermCollector collector(QStringLiteral("myapp"));
    collector.add(u"a.swift", "struct MyApp {}");
    const QList<ProjectTerm> terms = termsOf(collector);
    const std::optional<ProjectTerm> term = find(terms, "MyApp");
    ASSERT_TRUE(term);
    EXPECT_EQ(term->sources, QList<ProjectTermSource>({ProjectTermSource::projectName,
                                                       ProjectTermSource::declaration,
                                                       ProjectTermSource::identifier}));
    EXPECT_FALSE(find(terms, "myapp"));
}

TEST(ProjectTermCollector, CountsAndScores)
{
    ProjectTermCollector collector{QString()};
    // Two declarations and a use in one file. The score is 1.5 for a capitalised uncommon word,
    // times 2.0, times log(1 + 1 file), about 2.08. Declaring the class twice does not raise
    // fileCount.
    collector.add(u"w.swift", "class Widget {}\nclass Widget {}\nlet w = Widget()");
    const std::optional<ProjectTerm> widget = find(termsOf(collector), "Widget");
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->sources, QList<ProjectTermSource>({ProjectTermSource::declaration,
                                                         ProjectTermSource::identifier}));
    EXPECT_EQ(widget->fileCount, 1);
    EXPECT_NEAR(widget->score, 1.5 * (2.0 * std::log(2.0)), 1e-9);
    EXPECT_FALSE(find(termsOf(collector, always), "Widget")); // an ordinary word

    // An identifier alone needs two files.
    ProjectTermCollector ids{QString()};
    // One file is not enough for a word seen only as an identifier. The second file makes it
    // acceptable and gives log(1 + 2) = log(3) in the score.
    ids.add(u"a.ts", "fooBar()");
    EXPECT_FALSE(find(termsOf(ids), "fooBar"));
    ids.add(u"b.ts", "fooBar()");
    const std::optional<ProjectTerm> fooBar = find(termsOf(ids), "fooBar");
    ASSERT_TRUE(fooBar);
    EXPECT_NEAR(fooBar->score, 1.2 * (1.0 * std::log(3.0)), 1e-9);
    EXPECT_EQ(fooBar->files, QStringList({"a.ts", "b.ts"}));

    // Node.js in four documents.
    ProjectTermCollector node{QString()};
    // The same sentence in four files gives log(1 + 4) = log(5). The count reaches 4 while the
    // list of paths stops at the first three, so fileCount must not be derived from the length of
    // files.
    for (const char* path : {"README.md", "docs/a.md", "docs/b.md", "docs/c.md"}) {
        node.add(QString::fromLatin1(path), "we run on Node.js here");
    }
    const std::optional<ProjectTerm> nodeJs = find(termsOf(node), "Node.js");
    ASSERT_TRUE(nodeJs);
    EXPECT_NEAR(nodeJs->score, 1.2 * (2.5 * std::log(5.0)), 1e-9);
    EXPECT_EQ(nodeJs->fileCount, 4);
    EXPECT_EQ(nodeJs->files, QStringList({"README.md", "docs/a.md", "docs/b.md"}));
}

TEST(ProjectTermCollector, EqualScoresComeInTermOrderAndTheLimitCuts)
{
    ProjectTermCollector collector{QString()};
    // zod is added first, so axios can lead only through the tie rule. Both are dependencies in
    // one file and score 1.5 * 4.0 * log(2), about 4.16.
    collector.add(u"requirements.txt", "zod\naxios\n");
    const QList<ProjectTerm> terms = collector.terms({}, {}, never, 10);
    ASSERT_EQ(terms.size(), 2);
    EXPECT_EQ(terms[0].term, QString("axios"));
    EXPECT_EQ(terms[1].term, QString("zod"));
    EXPECT_NEAR(terms[0].score, 1.5 * (4.0 * std::log(2.0)), 1e-9);
    EXPECT_EQ(terms[0].score, terms[1].score);
    EXPECT_TRUE(collector.terms({}, {}, never, 0).isEmpty());
}

TEST(ProjectTermCollector, SpellingIsTheMostCountedForm)
{
    ProjectTermCollector collector{QString()};
    // Spellings that differ only in case share one entry, and each form collects its own count.
    // Here Foo has 10 against 2 for foo, since the repeated foo in a.ts counts once. GTK and Gtk
    // tie at 10, and "T" sorts before "t", so GTK is shown.
    collector.add(u"README.md", "we like Foo");       // Foo 10
    collector.add(u"a.ts", "foo()\nfoo()");           // foo 1
    collector.add(u"b.ts", "foo()");                  // foo 1 more
    collector.add(u"requirements.txt", "GTK\nGtk\n"); // GTK 10, Gtk 10: code-point order
    const QList<ProjectTerm> terms = termsOf(collector);
    EXPECT_TRUE(find(terms, "Foo"));
    EXPECT_TRUE(find(terms, "GTK"));
    EXPECT_FALSE(find(terms, "Gtk"));
}

TEST(ProjectTermCollector, ExcludedAndHiddenTermsAreLeftOut)
{
    ProjectTermCollector collector{QString()};
    collector.add(u"requirements.txt", "redux\nreducks\nlodash\nzod\n");
    // An entry shuts out its term and its aliases, whatever their case: Redux removes redux and
    // Reducks removes reducks, which leaves lodash and zod.
    EXPECT_EQ(termsOf(collector, never, {{"Redux", {"Reducks"}}}).size(), 2);
    EXPECT_FALSE(find(termsOf(collector, never, {}, {"lodash"}), "lodash"));
    // Hidden terms are not folded when they are compared. The set has to hold the lower-case form,
    // so "Lodash" hides nothing.
    EXPECT_TRUE(find(termsOf(collector, never, {}, {"Lodash"}), "lodash"));
}

TEST(ProjectTermCollector, CommonWordTestIsAskedOncePerTermAndOnlyWhenNeeded)
{
    ProjectTermCollector collector{QString()};
    // Widget and Gadget are plain capitalised words, so only the checker can settle them. The
    // inner capital of FooBar decides without a question.
    collector.add(u"a.swift", "class Widget {}\nclass FooBar {}\nclass Gadget {}");
    FakeSpellChecker checker{"widget"};
    const QList<ProjectTerm> terms =
        termsOf(collector, [&](const QString& word) { return checker.isCommon(word); });
    EXPECT_FALSE(find(terms, "Widget"));
    EXPECT_TRUE(find(terms, "Gadget"));
    // The order of the questions is left open, hence the sort. Duplicates stay in the list, so
    // asking twice about one word would fail the comparison.
    QStringList asked = checker.asked();
    asked.sort();
    EXPECT_EQ(asked, QStringList({"Gadget", "Widget"})); // FooBar passes on its shape
}

TEST(ProjectTermCollector, AcceptanceRules)
{
    using S = ProjectTermSource;
    // Rows come in pairs that differ in one input, to show which input decides. snake_case and GTK
    // pass as dependencies but not from docs; 40 characters pass and 41 do not; redis as an
    // identifier needs two files and must not be common. socket-io and getUser pass although the
    // word test calls them common.
    const struct
    {
        const char* term;
        ProjectTermSourceSet sources;
        qint64 files;
        bool common;
        bool accepted;
    } cases[] = {
        {"snake_case", sourcesOf({S::dependency}), 1, false, true},
        {"GTK", sourcesOf({S::dependency}), 1, false, true},
        {"snake_case", sourcesOf({S::docs}), 1, false, false},
        {"GTK", sourcesOf({S::docs}), 1, false, false},
        {"Test", sourcesOf({S::dependency}), 1, false, false},    // a stop word
        {"Package", sourcesOf({S::dependency}), 1, false, false}, // a keyword
        {"Foo", sourcesOf({S::docs}), 1, false, true},
        {"foo", sourcesOf({S::docs}), 1, false, false},
        {"abcdefghijabcdefghijabcdefghijabcdefghij", sourcesOf({S::dependency}), 1, false, true},
        {"abcdefghijabcdefghijabcdefghijabcdefghijk", sourcesOf({S::dependency}), 1, false, false},
        {"2024", sourcesOf({S::dependency}), 1, false, false},
        {"3com", sourcesOf({S::dependency}), 1, false, false},
        {"a--b", sourcesOf({S::dependency}), 1, false, false},
        {"x++", sourcesOf({S::dependency}), 1, false, true},
        {"redis", sourcesOf({S::identifier}), 1, false, false},
        {"redis", sourcesOf({S::identifier}), 2, false, true},
        {"redis", sourcesOf({S::identifier}), 2, true, false},
        {"socket-io", sourcesOf({S::docs}), 1, true, true},
        {"getUser", sourcesOf({S::declaration}), 1, true, true},
    };
    for (const auto& c : cases) {
        const bool common = c.common;
        EXPECT_EQ(ProjectScan::acceptable(QString::fromLatin1(c.term), c.sources, c.files,
                                          [common](const QString&) { return common; }),
                  c.accepted)
            << c.term;
    }
}

TEST(ProjectTermCollector, ShapeFactors)
{
    // The counts fit one plus the number of places where a capital follows a character that is not
    // a capital. In URLSessionTask only the T of Task does so, giving 2, because the S of Session
    // follows the capital L. In v2Beta the digit before B is enough.
    EXPECT_EQ(ProjectScan::humps(u"getUserName"), 3);
    EXPECT_EQ(ProjectScan::humps(u"URLSessionTask"), 2);
    EXPECT_EQ(ProjectScan::humps(u"AbcDefGhiJkl"), 4);
    EXPECT_EQ(ProjectScan::humps(u"v2Beta"), 2);
    // Four humps bring the factor to 0.6, half of what a shorter mixed-case name such as fooBar
    // gets, so long compound names sink in the ranking.
    EXPECT_DOUBLE_EQ(ProjectScan::boost("AbcDefGhiJkl", never), 0.6);
    EXPECT_DOUBLE_EQ(ProjectScan::boost("Redis", never), 1.5);
    EXPECT_DOUBLE_EQ(ProjectScan::boost("Redis", always), 1.0);
    EXPECT_DOUBLE_EQ(ProjectScan::boost("Node.js", always), 1.2);
    EXPECT_FALSE(ProjectScan::hasInnerUpper(u"A"));
    EXPECT_FALSE(ProjectScan::hasInnerUpper(u"URL"));
    EXPECT_TRUE(ProjectScan::hasInnerUpper(u"iOS"));
}

namespace {

// `count` distinct class names, declared once each in one file: as many candidates, every one
// of which asks the common-word test.
QString distinctClasses(int count, int from = 0)
{
    QString text;
    // Each name is i written in base 26 with the lowest digit first: 0 gives Kaaaaa, 1 gives
    // Kbaaaa and 27 gives Kbbaaa. Five digits keep names distinct up to 26^5, about 11.9 million.
    // The names have no inner capital, so their shape alone cannot get them accepted.
    for (int i = from; i < from + count; ++i) {
        QString name = QStringLiteral("K");
        for (int n = i, digit = 0; digit < 5; ++digit, n /= 26) {
            name += QChar(u'a' + n % 26);
        }
        text += QStringLiteral("class %1 {}\n").arg(name);
    }
    return text;
}

QStringList namesOf(const QList<ProjectTerm>& terms)
{
    QStringList names;
    for (const ProjectTerm& term : terms) {
        names.append(term.term);
    }
    return names;
}

} // namespace

// The few best are ranked without asking the common-word test of every candidate, in the
// order the whole ranking gives, and every kept term comes along whatever its score.
TEST(ProjectTermCollector, TheBestFewAndTheKeptTermsAreRankedWithoutTestingEveryCandidate)
{
    // The generated classes all score 1.5 * 2.0 * log(2), about 2.08. KeptName has an inner
    // capital and gets the factor 1.2, about 1.66, so it ranks below them and can only come along
    // because it is kept.
    const QString code = distinctClasses(3000) + "class KeptName {}\nlet zorblat = 1;\n";
    ProjectTermCollector all{QString()};
    all.add(u"a.kt", code);
    all.add(u"b.kt", "class Helmsworth {}\nclass Quintaro {}\n");
    all.add(u"c.kt", "class Helmsworth {}\nlet quintaro = 2;\n");
    // The kept terms are given in lower case, yet they match KeptName and Kaaaaa. Both collectors
    // must receive the same three files, or the comparison below means nothing.
    ProjectTermCollector few(QString(), {"keptname", "kaaaaa"});
    few.add(u"a.kt", code);
    few.add(u"b.kt", "class Helmsworth {}\nclass Quintaro {}\n");
    few.add(u"c.kt", "class Helmsworth {}\nlet quintaro = 2;\n");

    // Quintaro is found in two files, so it looks as strong as Helmsworth until the checker calls
    // it common and it is refused. The short ranking must cope with a leading candidate that falls
    // out.
    FakeSpellChecker checker{"quintaro"};
    const auto isCommon = [&](const QString& word) { return checker.isCommon(word); };
    const QList<ProjectTerm> whole = all.terms({}, {}, isCommon, 100000);
    ASSERT_GT(whole.size(), 3000);
    const qsizetype askedOfAll = checker.asked().size();
    FakeSpellChecker counting{"quintaro"};
    const QList<ProjectTerm> best = few.terms(
        {}, {}, [&](const QString& word) { return counting.isCommon(word); }, 5);
    EXPECT_LT(counting.asked().size(), 30) << "of " << askedOfAll;

    // The same terms, in the same order, as the whole ranking gives them.
    const QStringList names = namesOf(best);
    // Picks the returned names out of the full ranking, keeping that ranking's order. Comparing
    // whole terms then checks scores, sources and files as well as the order.
    QList<ProjectTerm> same;
    for (const ProjectTerm& term : whole) {
        if (names.contains(term.term)) {
            same.append(term);
        }
    }
    EXPECT_EQ(best, same);
    EXPECT_EQ(names.first(5), namesOf(whole.first(5)));
    EXPECT_TRUE(names.contains("KeptName"));
    EXPECT_TRUE(names.contains("Kaaaaa"));
    // Kept terms come on top of the limit of 5. Kaaaaa sorts first among the equal scores and is
    // already in the top five, so the bound of 7 need not be reached.
    EXPECT_LE(names.size(), 5 + 2);
    EXPECT_EQ(best.first().term, QString("Helmsworth"));
}

// Past its capacity the collector drops the weakest candidates, never a kept term or the
// folder's name; what is strong survives, and the ranking says that candidates went.
TEST(ProjectTermCollector, ItsTableStaysWithinItsCapacity)
{
    // The capacity of 1000 is far below the 20000 classes added later. The two terms allowed
    // beyond it are the kept word and the folder name.
    ProjectTermCollector collector(QStringLiteral("myapp"), {"zorblat"}, 1000);
    collector.add(u"package.json", R"({"dependencies": {"supabase": "1"}})");
    collector.add(u"a.kt", "let zorblat = 1;\nclass Helmsworth {}\n");
    // Helmsworth comes back in a second file ahead of the flood. Two files give it log(3) against
    // the log(2) of each generated class, so it is not among the weakest when entries are dropped.
    collector.add(u"b.kt", "class Helmsworth {}\n" + distinctClasses(20000));
    EXPECT_TRUE(collector.dropped());
    const QList<ProjectTerm> terms = termsOf(collector);
    EXPECT_LE(terms.size(), 1000 + 2);
    EXPECT_TRUE(find(terms, "supabase"));
    EXPECT_TRUE(find(terms, "Helmsworth"));
    EXPECT_TRUE(find(terms, "myapp"));
    // A kept term is held even when its code alone would not offer it (one identifier).
    ProjectTermCollector bigger(QString(), {"zorblat"}, 1000);
    // zorblat is a lone identifier and needs a second file to be accepted. The entry from a.kt
    // therefore has to outlast the 20000 classes that follow it, until b.kt adds its count.
    bigger.add(u"a.kt", "let zorblat = 1;\n" + distinctClasses(20000));
    bigger.add(u"b.kt", "let zorblat = 2;\n");
    EXPECT_TRUE(find(termsOf(bigger), "zorblat"));

    // Without an explicit capacity the table holds all 20000 names and reports no loss. The 1000
    // terms returned come from the limit in termsOf, not from dropped candidates.
    ProjectTermCollector roomy{QString()};
    roomy.add(u"b.kt", distinctClasses(20000));
    EXPECT_FALSE(roomy.dropped());
    EXPECT_EQ(termsOf(roomy).size(), 1000);
}

// At the deadline the ranking ends with the best ranked so far, and says it was cut; a cancel
// ends it at once.
TEST(ProjectTermCollector, TheRankingEndsAtTheDeadlineOrTheCancel)
{
    ProjectTermCollector collector{QString()};
    // Dependencies take the common-word test for their factor only: each may still enter.
    QString manifest;
    // Builds 500 distinct names by counting in base 26: i = 27 gives libbba. The last letter stays
    // "a" because i never reaches 676.
    for (int i = 0; i < 500; ++i) {
        manifest +=
            QStringLiteral("lib%1%2%3\n")
                .arg(QChar(u'a' + i % 26), QChar(u'a' + i / 26 % 26), QChar(u'a' + i / 676));
    }
    collector.add(u"requirements.txt", manifest);
    int asked = 0;
    const auto counting = [&](const QString&) {
        ++asked;
        // Answering that every word is common keeps the ranking busy. A tested dependency scores
        // 4.0 * log(2), about 2.77, while an untested one could still reach 4.16, so the best ten
        // are not settled early.
        return true;
    };
    bool cut = false;
    const QList<ProjectTerm> whole = collector.terms({}, {}, counting, 10, {}, {}, &cut);
    EXPECT_FALSE(cut);
    const int askedOfAll = asked;
    ASSERT_GT(askedOfAll, 200);

    asked = 0;
    const QList<ProjectTerm> cutShort = collector.terms(
        {}, {}, counting, 10, {}, [&] { return asked >= 20; }, &cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(cutShort.size(), 10);
    EXPECT_LE(asked, 64 + 10) << "of " << askedOfAll;

    asked = 0;
    // The cancel function already answers true on its first call. Unlike the deadline, it yields
    // no partial list, and the word test is not asked at all.
    EXPECT_TRUE(collector.terms({}, {}, counting, 10, [] { return true; }).isEmpty());
    EXPECT_EQ(asked, 0);
}
