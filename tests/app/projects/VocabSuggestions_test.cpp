// The suggestions store: its file while the feature is on (an undecodable one kept aside),
// dictated texts becoming suggestions, and the lists and project they must not repeat.
#include "FakeFrontAppMonitor.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "app/projects/ProjectContext.h"
#include "app/projects/VocabSuggestions.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testenv::readFile;
using testenv::writeFile;

// The store under test is not a member: each test makes it once its file and settings are
// prepared.
struct VocabSuggestionsTest : ::testing::Test
{
    QTemporaryDir dir;
    // SetUp does not create the `data` folder, so a store that saves has to make it.
    QString file = dir.path() + "/data/vocab-suggest.json";
    FakeFrontAppMonitor front;
    std::unique_ptr<ProjectContext> context;
    // A fixed clock, handed to the store by make(), so that the samples do not depend on the day
    // the test runs.
    QDateTime now = QDateTime::fromString("2026-12-01T10:00:00Z", Qt::ISODate);

    void SetUp() override
    {
        testenv::freshXdgHome();
        Settings::projectVocabAuto.set(false);
        context = std::make_unique<ProjectContext>(ProjectContext::Ports{
            .frontApp = front,
            .findFolder = {},
            .repoRoot = {},
            .home = dir.path() + "/home",
            .filePath = dir.path() + "/projects.json",
        });
    }

    // Every call builds a new store over the same file, as a restart of the program would.
    std::unique_ptr<VocabSuggestions> make()
    {
        return std::make_unique<VocabSuggestions>(*context, file, [this] { return now; });
    }

    static QStringList terms(const VocabSuggestions& s)
    {
        QStringList out;
        for (const VocabSuggestion& item : s.items())
            out << item.term;
        return out;
    }
};

TEST_F(VocabSuggestionsTest, AnUndecodableFileIsKeptAsideAndNotReadWhileOff)
{
    // Well-formed JSON, but "yesterday" is not a date, so it is the decoding of the state that
    // fails, not the parsing.
    writeFile(file, R"({"samples":[{"date":"yesterday","words":["x"]}],"dismissed":[]})");
    Settings::vocabSuggestEnabled.set(false);
    // The store is destroyed at once, so this covers both its construction and its destruction
    // while the feature is off.
    make();
    EXPECT_TRUE(readFile(file).contains("yesterday")) << "off: the file is not touched";

    Settings::vocabSuggestEnabled.set(true);
    auto suggestions = make();
    // The name kept aside has a varying ending, hence the pattern.
    const QStringList aside =
        QDir(dir.path() + "/data").entryList({"vocab-suggest.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(readFile(dir.path() + "/data/" + aside.first()).contains("yesterday"));
    suggestions->record("Kubernetes deploy");
    // Only the new dictation is there: the store started empty and took nothing over from the bad
    // file.
    EXPECT_EQ(VocabSuggest::state(readFile(file)).samples.size(), 1);
}

TEST_F(VocabSuggestionsTest, ThreeDictationsMakeASuggestionThatNeitherListRepeats)
{
    auto suggestions = make();
    int refreshes = 0;
    QObject::connect(suggestions.get(), &VocabSuggestions::itemsChanged, [&] { ++refreshes; });
    // The texts differ only in their number, so both unusual words occur in three separate
    // dictations.
    for (int i = 0; i < 3; ++i)
        suggestions->record(QStringLiteral("Zorblat and Quillmark, take %1").arg(i));
    EXPECT_TRUE(terms(*suggestions).contains("Zorblat"))
        << terms(*suggestions).join(',').toStdString();
    EXPECT_EQ(VocabSuggest::state(readFile(file)).samples.size(), 3);

    // The current project's entries are left out while it is active, and again offered
    // when another (or no) project is current.
    context->update([](ProjectVocabStore& store) {
        store.add("/src/a");
        // In lower case, while the suggestion is "Zorblat": the comparison has to ignore case.
        store.update("/src/a", [](ProjectVocabRecord& r) { r.entries = {{"zorblat", {}}}; });
    });
    context->pin("/src/a");
    EXPECT_FALSE(terms(*suggestions).contains("Zorblat"));
    // The samples were only filtered, not dropped, so the suggestion returns without a new
    // dictation.
    context->setActiveRoot(std::nullopt);
    EXPECT_TRUE(terms(*suggestions).contains("Zorblat"));

    Settings::userVocab.set({{"Other", {"quillmark"}}});
    // A change of the common list is followed by an explicit refresh, which the project changes
    // above did not need.
    suggestions->refresh();
    EXPECT_FALSE(terms(*suggestions).contains("Quillmark")) << "an alias counts too";

    suggestions->dismiss("ZORBLAT");
    EXPECT_FALSE(terms(*suggestions).contains("Zorblat"));
    // A lower bound, because the test does not settle which of the steps above signal a change.
    EXPECT_GT(refreshes, 4);
}

TEST_F(VocabSuggestionsTest, TurningOffDeletesTheFileAndForgets)
{
    auto suggestions = make();
    for (int i = 0; i < 3; ++i)
        suggestions->record("Zorblat");
    // Gives the store a dismissed word as well as samples, so that turning it off has both kinds
    // of state to forget.
    suggestions->dismiss("quillmark");
    suggestions->setEnabled(false);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(suggestions->items().isEmpty());
    suggestions->record("Zorblat");
    EXPECT_FALSE(QFile::exists(file));

    suggestions->setEnabled(true);
    // Comparing the whole state shows that neither the samples nor the dismissed word come back.
    EXPECT_EQ(VocabSuggest::state(readFile(file)), VocabSuggestState{});
}

TEST_F(VocabSuggestionsTest, AFailedSaveIsKnownUntilTheNextSaveWritesEverything)
{
    // The data folder's place is taken by a file: nothing can be written under it.
    writeFile(dir.path() + "/data", "not a folder");
    auto suggestions = make();
    int changes = 0;
    QObject::connect(suggestions.get(), &VocabSuggestions::unsavedChanged, [&] { ++changes; });
    // Nothing has been saved yet, so the blocked folder is not noticed at this point.
    EXPECT_FALSE(suggestions->unsaved());
    for (int i = 0; i < 3; ++i)
        suggestions->record("Zorblat");
    EXPECT_TRUE(suggestions->unsaved());
    // Three saves failed but the signal came once: it reports the flag changing, not each failure.
    EXPECT_EQ(changes, 1);
    suggestions->dismiss("Zorblat");
    EXPECT_TRUE(terms(*suggestions).isEmpty()) << "the change holds for this run";

    QFile::remove(dir.path() + "/data");
    QDir().mkpath(dir.path() + "/data");
    suggestions->record("Quillmark");
    EXPECT_FALSE(suggestions->unsaved());
    EXPECT_EQ(changes, 2);
    const VocabSuggestState stored = VocabSuggest::state(readFile(file));
    // The one successful save also writes what the failed ones could not: three Zorblat samples
    // plus Quillmark make 4, and the dismissal is there too.
    EXPECT_EQ(stored.samples.size(), 4);
    EXPECT_EQ(stored.dismissed.size(), 1);
}

} // namespace
