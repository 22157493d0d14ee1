// The import flow over real scans of a small folder: what it publishes, adding the picked
// terms with every refusal (a full list included, whose terms stay on screen), hiding, and a
// later scan or a close abandoning an earlier one and its agent.
#include "FakeFrontAppMonitor.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "app/projects/ProjectContext.h"
#include "app/projects/VocabImport.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;
using testenv::writeFile;

// The terms SetUp plants in the scanned folder, in the spelling the sheet is expected to show.
const QStringList words{"Quillmark", "Zephyrine", "Vorpalix", "Glimmerstone"};

// Every test gets its own temporary folder, project store and import. `import` is built on
// `context`, and `context` on `front`, so they are declared in that order and destroyed in the
// reverse one.
struct VocabImportTest : ::testing::Test
{
    QTemporaryDir dir;
    QString folder = dir.path() + "/proj";
    FakeFrontAppMonitor front;
    std::unique_ptr<ProjectContext> context;
    std::unique_ptr<VocabImport> import;
    // The scanner factory reads this through `this` when it is called, so a test can set
    // `findAgent` after SetUp and its next scan uses it.
    ProjectScanner::Config config;

    void SetUp() override
    {
        testenv::freshXdgHome();
        for (const QString& w : words) {
            const QByteArray lower = w.toLower().toUtf8();
            // Each term occurs in two files, both as a type name and inside a snake-case name:
            // Quillmark gives `struct Quillmark; fn quillmark_run() {}` in quillmark.rs and `fn
            // make_quillmark() -> Quillmark {}` in quillmark_more.rs.
            writeFile(folder + "/src/" + w.toLower() + ".rs",
                      "struct " + w.toUtf8() + "; fn " + lower + "_run() {}\n");
            writeFile(folder + "/src/" + w.toLower() + "_more.rs",
                      "fn make_" + lower + "() -> " + w.toUtf8() + " {}\n");
        }
        // Nothing is created at this path, so the scans have to find their terms without a git
        // program. The home below also lies in the temporary folder, which keeps the real user's
        // files out of the results.
        config.git = dir.path() + "/no-git";
        config.home = dir.path() + "/home";
        config.grace = 300ms;
        context = std::make_unique<ProjectContext>(ProjectContext::Ports{
            .frontApp = front,
            .findFolder = {},
            .repoRoot = {},
            .home = dir.path() + "/home",
            .filePath = dir.path() + "/projects.json",
        });
        // The project has to be on record before a scan targets it: the tests dereference
        // `record(folder)` without checking it first.
        context->update([&](ProjectVocabStore& store) { store.add(folder); });
        import = std::make_unique<VocabImport>(*context,
                                              [this] { return ProjectScanner::create(config);
    });
}

    // Returns at once when a list is already up, so a test that scans a second time relies on
    // scan() having taken the old list down. An empty list counts as shown too; only an absent one
    // keeps it waiting.
    bool waitShown()
{
    return testenv::waitFor([&] { return import->candidates().has_value(); }, 20000);
}

// Keeps the sheet's order, which the agent test compares. A closed sheet gives an empty list, so a
// "does not contain" check means something only while candidates are up.
QStringList shown() const
{
    QStringList terms;
    for (const ProjectTerm& t : import->candidates().value_or(QList<ProjectTerm>{}))
        terms << t.term;
    return terms;
}

QList<UserVocabEntry> projectEntries() const
{
    return context->store().record(folder)->entries;
}
}; // namespace

TEST_F(VocabImportTest, AProjectScanPublishesItsTermsAndStampsTheProject)
{
    import->scan(folder, VocabImport::Target::project(folder));
    // scan() returns before there is a result; the terms arrive later, while waitFor runs.
    EXPECT_TRUE(import->scanning());
    EXPECT_FALSE(import->candidates());
    ASSERT_TRUE(waitShown());
    EXPECT_FALSE(import->scanning());
    for (const QString& w : words)
        EXPECT_TRUE(shown().contains(w))
            << w.toStdString() << " in " << shown().join(',').toStdString();
    // No agent is configured here, so the terms come from the scan alone; the agent test expects
    // the opposite.
    EXPECT_TRUE(import->codeOnly());
    ASSERT_TRUE(context->store().record(folder)->lastScan);
    EXPECT_TRUE(import->picked().isEmpty());

    // Closed while it scans: nothing shows up later.
    import->scan(folder, VocabImport::Target::common());
    import->close();
    EXPECT_FALSE(import->scanning());
    // Gives the abandoned scan time to deliver. Without this wait the next check would pass even
    // if a late result were still on its way.
    testenv::pumpFor(500);
    EXPECT_FALSE(import->candidates());
}

TEST_F(VocabImportTest, AddingCountsDuplicatesAsDoneAndKeepsRefusedTermsTicked)
{
    import->scan(folder, VocabImport::Target::project(folder));
    ASSERT_TRUE(waitShown());
    // Added elsewhere while the sheet was up.
    context->update([&](ProjectVocabStore& store) {
        // Spelled in other letter case than the scanned "Quillmark", so the add below finds the
        // duplicate only if it ignores case.
        store.update(folder, [](ProjectVocabRecord& r) { r.entries = {{"QUILLMARK", {}}}; });
    });
    import->setPicked({"Quillmark", "Zephyrine", "Vorpalix"});
    import->setAlias("Vorpalix", "a, b, c, d");
    import->addPicked();

    // The three picks end differently: Quillmark is already listed and counts as done, Zephyrine
    // is added, and Vorpalix is refused for its four aliases. Only the refused one stays ticked
    // and on the sheet.
    EXPECT_EQ(import->importError(), UserVocab::AddError::tooManyAliases);
    EXPECT_EQ(import->picked(), QSet<QString>{"Vorpalix"});
    EXPECT_TRUE(shown().contains("Vorpalix"));
    EXPECT_FALSE(shown().contains("Zephyrine"));
    EXPECT_FALSE(shown().contains("Quillmark")) << "a duplicate counts as added";
    // The duplicate leaves the existing entry as it was, capitals included, and Zephyrine goes in
    // after it.
    EXPECT_EQ(projectEntries(), (QList<UserVocabEntry>{{"QUILLMARK", {}}, {"Zephyrine", {}}}));

    import->setAlias("Vorpalix", "vorpal ix");
    import->addPicked();
    // Glimmerstone was never picked, so what closes the sheet is that no pick is left over, not
    // that every term was used up.
    EXPECT_EQ(import->candidates(), std::nullopt) << "all added: the sheet closes";
    EXPECT_EQ(projectEntries().last(), (UserVocabEntry{"Vorpalix", {"vorpal ix"}}));
}

TEST_F(VocabImportTest, AListThatFillsUpTellsSoAndKeepsTheTermsNotAdded)
{
    QList<UserVocabEntry> common;
    // 49 entries, term0 to term48, leave one free place in a list that holds 50, so of the three
    // terms picked below one fits and two are refused.
    for (int i = 0; i < 49; ++i)
        common << UserVocabEntry{QStringLiteral("term%1").arg(i), {}};
    Settings::userVocab.set(common);
    import->scan(folder, VocabImport::Target::common());
    ASSERT_TRUE(waitShown());
    import->setPicked({"Zephyrine", "Vorpalix", "Glimmerstone"});
    int added = 0;
    import->onAdded = [&] { ++added;
};
import->addPicked();

// The callback runs for the term that went in, although the same call also ends in an error.
EXPECT_EQ(added, 1);
EXPECT_EQ(import->importError(), UserVocab::AddError::full);
EXPECT_EQ(Settings::userVocab.get().size(), 50);
// The picks are an unordered set, so the test checks how many are left and not which term took the
// last place.
EXPECT_EQ(import->picked().size(), 2) << "the terms not added stay ticked";
for (const QString& t : import->picked())
    EXPECT_TRUE(shown().contains(t)) << t.toStdString();
EXPECT_TRUE(import->candidates().has_value());
}

TEST_F(VocabImportTest, HidingAProjectTermIsRememberedAndLeftOutOfTheNextScan)
{
    import->scan(folder, VocabImport::Target::project(folder));
    ASSERT_TRUE(waitShown());
    import->setPicked({"Zephyrine"});
    import->hide("Zephyrine");
    EXPECT_FALSE(shown().contains("Zephyrine"));
    EXPECT_TRUE(import->picked().isEmpty());
    // Stored in lower case, whatever the spelling on the sheet.
    EXPECT_EQ(context->store().record(folder)->hidden, QStringList{"zephyrine"});

    import->scan(folder, VocabImport::Target::project(folder));
    ASSERT_TRUE(waitShown());
    // The source files still contain the term, so only the project's hidden list can have kept it
    // out.
    EXPECT_FALSE(shown().contains("Zephyrine"));

    // A common import only takes it off the sheet.
    import->scan(folder, VocabImport::Target::common());
    ASSERT_TRUE(waitShown());
    import->hide("Vorpalix");
    // Vorpalix is not added to the project's hidden list, although the same folder was scanned:
    // the target decides, not the folder.
    EXPECT_EQ(context->store().record(folder)->hidden, QStringList{"zephyrine"});
}

TEST_F(VocabImportTest, TheAgentsPicksAndAliasesAreShownAndANewScanEndsTheOldAgent)
{
    const QString pidFile = dir.path() + "/agent.pid";
    const QString agent = dir.path() + "/agent";
    writeFile(agent,
              "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\n[ -e '" + dir.path().toUtf8() +
                  "/hang' ] && exec sleep 30\n"
                  "printf '%s' '{\"is_error\":false,\"result\":\"[{\\\"term\\\":\\\"vorpalix\\\","
                  "\\\"aliases\\\":[\\\"vorpal\\\",\\\"vorpal "
                  "ix\\\"]},{\\\"term\\\":\\\"Quillmark\\\"}]\"}'\n");
    // The script can be started only with the execute bit set.
    QFile::setPermissions(agent, QFile::permissions(agent) | QFileDevice::ExeOwner);
    config.findAgent = [agent] { return std::optional(agent); };
    Settings::projectVocabAgent.set(true);

    import->scan(folder, VocabImport::Target::project(folder));
    ASSERT_TRUE(waitShown());
    // The agent's choice replaces the scan's list, in the agent's order, but "vorpalix" is shown
    // in the spelling found in the code.
    EXPECT_EQ(shown(), (QStringList{"Vorpalix", "Quillmark"}));
    EXPECT_EQ(import->aliases().value("Vorpalix"), "vorpal, vorpal ix");
    EXPECT_FALSE(import->agentFailed());
    EXPECT_FALSE(import->codeOnly());

    // Hung agent: a new scan ends it, and only the new scan's terms appear.
    writeFile(dir.path() + "/hang", "");
    // Otherwise the wait below could pick up the ID of the first agent, which has already
    // finished.
    QFile::remove(pidFile);
    import->scan(folder, VocabImport::Target::common());
    ASSERT_TRUE(testenv::waitFor([&] { return import->agentRunning(); }, 20000));
    // The shell creates the file before echo fills it, so its existence alone is not enough.
    ASSERT_TRUE(testenv::waitFor(
        [&] { return !testenv::readFile(pidFile).trimmed().isEmpty() && QFile::exists(pidFile); },
        10000));
    const pid_t pid = pid_t(testenv::readFile(pidFile).trimmed().toLongLong());
    // Lets the next scan's agent answer instead of hanging.
    QFile::remove(dir.path() + "/hang");
    import->scan(folder, VocabImport::Target::common());
    // Signal 0 only asks whether the process exists. Left alone, the sleep would last 30 s, well
    // past this 5 s limit, so success means the new scan ended it.
    EXPECT_TRUE(testenv::waitFor([&] { return ::kill(pid, 0) != 0; }, 5000));
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(shown(), (QStringList{"Vorpalix", "Quillmark"}));

    // Closing during the agent step clears the sheet at once; nothing comes later.
    writeFile(dir.path() + "/hang", "");
    import->scan(folder, VocabImport::Target::common());
    ASSERT_TRUE(testenv::waitFor([&] { return import->agentRunning(); }, 20000));
    import->close();
    EXPECT_FALSE(import->scanning());
    EXPECT_FALSE(import->candidates());
    // An agent that yields nothing usable makes the import fall back to the scan's terms; this
    // wait would let such a fallback appear after the close.
    testenv::pumpFor(500);
    EXPECT_FALSE(import->candidates());
}

TEST_F(VocabImportTest, AnAgentOfferingOnlyKnownTermsFallsBackToTheScan)
{
    const QString agent = dir.path() + "/agent";
    writeFile(agent, "#!/bin/sh\nprintf '%s' "
                     "'{\"is_error\":false,\"result\":\"[{\\\"term\\\":\\\"quillmark\\\"}]\"}'\n");
    QFile::setPermissions(agent, QFile::permissions(agent) | QFileDevice::ExeOwner);
    config.findAgent = [agent] { return std::optional(agent); };
    Settings::projectVocabAgent.set(true);
    // The agent's only term is already in the common list, in other letter case, so nothing of its
    // answer is left to offer.
    Settings::userVocab.set({{"Quillmark", {}}});
    import->scan(folder, VocabImport::Target::common());
    ASSERT_TRUE(waitShown());
    // The agent ran and its answer was well formed, yet an answer without a new term is reported
    // as a failure.
    EXPECT_TRUE(import->agentFailed());
    EXPECT_TRUE(shown().contains("Zephyrine"));
}

} // namespace
