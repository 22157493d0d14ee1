// The Dictionary tab's model over the stored common list and a project store double: every
// change starts from the stored list, refusals keep the typed text, removal compares term and
// aliases, and a project's removal leaves its hidden terms alone.
#include "app/dictionary/DictionaryPrefs.h"
#include "app/dictionary/DictionarySettingsView.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "FakeDictionarySources.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

using AddError = UserVocab::AddError;

// Builds n entries with distinct terms and no aliases: n = 3 gives term0, term1 and term2. No two
// terms clash, so a list of any size can be stored without holding a duplicate.
QList<UserVocabEntry> numbered(int n)
{
    QList<UserVocabEntry> list;
    for (int i = 0; i < n; ++i)
        list << UserVocabEntry{QStringLiteral("term%1").arg(i), {}};
    return list;
}

struct DictionaryPrefsTest : ::testing::Test
{
    // Both doubles are handed to each DictionaryPrefs a test builds, and the tests then read the
    // model's effects back from them: the store and update count here, the current suggestions and
    // refresh count below.
    FakeProjectLists projects;
    FakeSuggestions suggest;

    // The common list is a static setting that outlives the fixture object, so it is emptied
    // before each test; otherwise entries from an earlier test could cause a duplicate or full
    // refusal.
    void SetUp() override
    {
        testenv::freshXdgHome();
        Settings::userVocab.set({});
    }
};

TEST_F(DictionaryPrefsTest, RefusalsKeepTheTextAndStoreNothing)
{
    // One refused add: the list before it, the typed form and the expected error. The list serves
    // twice, as the starting state and as what must still be stored afterwards.
    struct Case
    {
        QList<UserVocabEntry> stored;
        QString term;
        QString aliases;
        AddError error;
    };
    // One character over the limit of 40 that the tooLong message quotes.
    const QString longWord(41, u'x');
    // Each row breaks a single rule, so the result doesn't depend on the order of the checks.
    // Blanks alone count as empty, the length limit covers aliases too, and a duplicate is found
    // regardless of case. "a、b，c,d" is split at three kinds of comma into four aliases, one more
    // than allowed. With 50 entries stored, a 51st is refused.
    const Case cases[] = {
        {{}, QStringLiteral("  \t "), {}, AddError::empty},
        {{}, longWord, {}, AddError::tooLong},
        {{}, QStringLiteral("Qt"), QStringLiteral("큐티, ") + longWord, AddError::tooLong},
        {{}, QStringLiteral("Qt"), QStringLiteral("a、b，c,d"), AddError::tooManyAliases},
        {{{QStringLiteral("Kubernetes"), {}}},
         QStringLiteral("kubernetes"),
         {},
         AddError::duplicate},
        {numbered(50), QStringLiteral("Qt"), {}, AddError::full},
    };
    for (const Case& c : cases) {
        Settings::userVocab.set(c.stored);
        // A new model per case, built after the list is stored, so no error or typed text carries
        // over from the previous row.
        DictionaryPrefs prefs(projects, suggest);
        prefs.setNewTerm(c.term);
        prefs.setNewAliases(c.aliases);
        prefs.add();
        EXPECT_EQ(prefs.error(), c.error) << c.term.toStdString();
        // The text is compared exactly as typed: the blanks of the first row must come back
        // untrimmed.
        EXPECT_EQ(prefs.newTerm(), c.term);
        EXPECT_EQ(prefs.newAliases(), c.aliases);
        EXPECT_EQ(Settings::userVocab.get(), c.stored);
    }
}

TEST_F(DictionaryPrefsTest, AddAppendsToTheStoredListAndClearsTheForm)
{
    // Built while the list is still empty, and refused once first, so that the later successful
    // add has both an outdated view and an old error to overcome.
    DictionaryPrefs prefs(projects, suggest);
    prefs.setNewTerm(QString());
    prefs.add();
    ASSERT_EQ(prefs.error(), AddError::empty);

    // Another writer (an import) changed the list after the model read it.
    Settings::userVocab.set({{QStringLiteral("Imported"), {}}});
    suggest.current = {{QStringLiteral("Kubernetes"), 4}, {QStringLiteral("Helm"), 3}};
    // The surrounding blanks must be trimmed before the term is stored, and it is the trimmed form
    // that matches the suggestion.
    prefs.setNewTerm(QStringLiteral("  Kubernetes "));
    prefs.setNewAliases(QStringLiteral("쿠버네티스, 쿠베"));
    prefs.add();
    // Imported comes first and survives; an add based on the list read at construction would have
    // overwritten it.
    const QList<UserVocabEntry> both{
        {QStringLiteral("Imported"), {}},
        {QStringLiteral("Kubernetes"), {QStringLiteral("쿠버네티스"), QStringLiteral("쿠베")}}};
    EXPECT_EQ(Settings::userVocab.get(), both);
    EXPECT_EQ(prefs.entries(), both);
    EXPECT_EQ(prefs.error(), std::nullopt); // the earlier refusal is gone
    EXPECT_TRUE(prefs.newTerm().isEmpty());
    EXPECT_TRUE(prefs.newAliases().isEmpty());
    // The suggestion equal to the new term went away.
    EXPECT_EQ(suggest.current, (QList<VocabSuggestion>{{QStringLiteral("Helm"), 3}}));
}

TEST_F(DictionaryPrefsTest, RemoveDropsEqualEntriesOnlyAndRereads)
{
    const UserVocabEntry qt{QStringLiteral("Qt"), {QStringLiteral("큐티")}};
    const UserVocabEntry qtOther{QStringLiteral("Qt"), {QStringLiteral("큣")}};
    // The same entry twice around one that differs only in its alias: one removal must take both
    // copies of qt and leave qtOther.
    Settings::userVocab.set({qt, qtOther, qt});
    DictionaryPrefs prefs(projects, suggest);
    prefs.remove(qt);
    EXPECT_EQ(Settings::userVocab.get(), QList<UserVocabEntry>{qtOther});
    EXPECT_EQ(prefs.entries(), QList<UserVocabEntry>{qtOther});

    // An entry gone meanwhile changes nothing, but the list is read again.
    const QList<UserVocabEntry> meanwhile{qtOther, {QStringLiteral("New"), {}}};
    Settings::userVocab.set(meanwhile);
    // Counted just before the removal so that only refreshes caused by it are measured; one or
    // more will do.
    const int refreshes = suggest.refreshes;
    prefs.remove(qt);
    EXPECT_EQ(Settings::userVocab.get(), meanwhile);
    EXPECT_EQ(prefs.entries(), meanwhile);
    EXPECT_GT(suggest.refreshes, refreshes);
}

TEST_F(DictionaryPrefsTest, ProjectRemovalKeepsHiddenTermsAndIgnoresAGoneProject)
{
    const QString root = QStringLiteral("/work/demo");
    projects.store.add(root);
    const UserVocabEntry grpc{QStringLiteral("gRPC"), {}};
    projects.store.update(root, [&](ProjectVocabRecord& r) {
        r.entries = {grpc, {QStringLiteral("Tokio"), {}}};
        r.hidden = {QStringLiteral("noise")};
    });
    DictionaryPrefs prefs(projects, suggest);
    prefs.remove(grpc, root);
    const ProjectVocabRecord record = *projects.store.record(root);
    EXPECT_EQ(record.entries, (QList<UserVocabEntry>{{QStringLiteral("Tokio"), {}}}));
    EXPECT_EQ(record.hidden, QStringList{QStringLiteral("noise")});

    // A full copy of the store, so the comparison below covers entries and hidden terms alike.
    const ProjectVocabStore before = projects.store;
    const int updates = projects.updates;
    prefs.remove(grpc, QStringLiteral("/work/gone"));
    EXPECT_EQ(projects.store, before);
    EXPECT_EQ(projects.updates, updates + 1); // still saved
}

// Needs no fixture: message is static and reads neither the stored list nor the doubles.
TEST(DictionaryMessages, EachRefusalHasItsText)
{
    EXPECT_EQ(DictionarySettingsView::message(AddError::empty), localized("dict.errEmpty"));
    // The message is given only the error, so 40, and likewise 3 and 50 below, must come from the
    // limits themselves. They agree with the refusal cases above: 41 characters, four aliases and
    // a list already holding 50.
    EXPECT_EQ(DictionarySettingsView::message(AddError::tooLong),
              localizedCount("dict.errTooLong", 40));
    EXPECT_EQ(DictionarySettingsView::message(AddError::tooManyAliases),
              localizedCount("dict.errTooManyAliases", 3));
    EXPECT_EQ(DictionarySettingsView::message(AddError::duplicate), localized("dict.errDuplicate"));
    EXPECT_EQ(DictionarySettingsView::message(AddError::full), localizedCount("dict.errFull", 50));
    // Every text is in the table: none shows as its key.
    for (AddError e : {AddError::empty, AddError::tooLong, AddError::tooManyAliases,
                       AddError::duplicate, AddError::full})
        EXPECT_FALSE(DictionarySettingsView::message(e).startsWith(u"dict.")) << int(e);
}

} // namespace
