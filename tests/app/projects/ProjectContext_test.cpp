// The current project: the store read at launch (an unreadable file kept aside), lookups
// answered off the GUI thread with only the latest one applied, the recheck while a terminal
// is in front, registration through git, and what `active` gives with tracking and pinning.
#include "FakeFrontAppMonitor.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "app/projects/ProjectContext.h"
#include "app/projects/ProjectScanner.h"
#include "core/settings/Settings.h"
#include "core/vocab/ProjectVocab.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

namespace {

using testenv::readFile;
using testenv::writeFile;

// Runs the project context on a temporary store, with a fake front application and a folder lookup
// answered from a table keyed by pid. A refresh() asks the lookup on the project thread and its
// answer arrives later as activeRoot, so the tests pump events until it shows, or for a fixed time
// when nothing should change. The beforeAnswer hook can hold a lookup back to force an order of
// answers. Roots are mostly put straight into the store, where they need not exist on disk; only
// the registration test goes through git.
RunningApp app(qint64 pid, const QString& id)
{
    return RunningApp{pid, id, id};
}

struct ProjectContextTest : ::testing::Test
{
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    // Nothing creates the data folder beforehand, so by default a context starts without a store
    // file and its first save has to make the folder.
    QString file = dir.path() + "/data/projects.json";
    FakeFrontAppMonitor front;
    // What the lookup answers, per pid; read on the project thread.
    QMutex lock;
    QHash<qint64, QString> folders;
    // Atomic because the lookup counts on the project thread while the test reads it here.
    std::atomic_int lookups{0};
    // Called on the project thread before the table is read, so a lookup held here answers with
    // what the table says once it is let go.
    std::function<void(qint64)> beforeAnswer;
    // Declared last and so destroyed first, while the monitor, the lock and the table its ports
    // refer to still exist.
    std::unique_ptr<ProjectContext> context;

    void SetUp() override
    {
        testenv::freshXdgHome();
        QDir().mkpath(home);
    }

    // Every call builds a new context, which reads the store file as it is at that moment. The
    // default recheck of five seconds is long enough to stay out of most tests; the terminal test
    // shortens it.
    ProjectContext& make(int recheckMs = 5000)
    {
        context = std::make_unique<ProjectContext>(ProjectContext::Ports{
            .frontApp = front,
            .findFolder = [this](qint64 pid, bool) -> std::optional<QString> {
                ++lookups;
                if (beforeAnswer)
                    beforeAnswer(pid);
                QMutexLocker locker(&lock);
                // No entry means that no folder was found, which is not the same answer as a
                // folder outside every project.
                if (!folders.contains(pid))
                    return std::nullopt;
                return folders.value(pid);
            },
            .repoRoot =
                [](const QString& folder) {
                    ProjectScanner::Config config;
                    return ProjectScanner::repoRoot(folder, config);
                },
            .home = home,
            .filePath = file,
            .recheckMs = recheckMs,
        });
        return *context;
    }

    // Adds the roots in a single update, without the repository lookup and the broad folder check
    // of registerFolder().
    void registerRoots(const QStringList& roots)
    {
        context->update([&](ProjectVocabStore& store) {
            for (const QString& root : roots)
                store.add(root);
        });
    }
};

TEST_F(ProjectContextTest, AnUnreadableStoreIsKeptAsideBeforeTheFirstSave)
{
    // The first record is sound and only the second has a number for its root, yet the whole file
    // counts as unreadable.
    writeFile(file, R"({"projects":[{"root":"/src/a","name":"a","entries":[],"hidden":[]},)"
                    R"({"root":7}]})");
    make();
    EXPECT_TRUE(context->store().projects.isEmpty());
    const QStringList aside =
        QDir(dir.path() + "/data").entryList({"projects.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QString kept = dir.path() + "/data/" + aside.first();
    EXPECT_TRUE(readFile(kept).contains("/src/a")) << "the damaged bytes are kept whole";
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    // The copy holds the same project data as the store, so it too is readable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // This save writes a new store at the original path; without the copy it would wipe out the
    // damaged one.
    registerRoots({"/src/b"});
    EXPECT_EQ(ProjectVocab::store(readFile(file)).projects.size(), 1);
    EXPECT_TRUE(readFile(kept).contains("/src/a"));
}

TEST_F(ProjectContextTest, AMissingOrEmptyStoreStartsEmptyAndKeepsNothingAside)
{
    // The null array stands for no file at all, the other for a file with nothing but white space.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("  \n")}) {
        // Clears the store saved by the previous pass, which would otherwise be read as a valid
        // one.
        QDir(dir.path() + "/data").removeRecursively();
        if (!bytes.isNull())
            writeFile(file, bytes);
        make();
        EXPECT_TRUE(context->store().projects.isEmpty());
        EXPECT_TRUE(QDir(dir.path() + "/data").entryList({"*.corrupt-*"}).isEmpty());
        registerRoots({"/src/a"});
        EXPECT_EQ(ProjectVocab::store(readFile(file)).projects.first().root, "/src/a");
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(ProjectContextTest, TheFolderOfTheFrontApplicationPicksTheLongestRoot)
{
    make();
    registerRoots({"/src/app", "/src/app/web", "/src/other"});
    int changes = 0;
    QObject::connect(context.get(), &ProjectContext::activeRootChanged, [&] { ++changes; });

    // Pid 10 lies under both /src/app and /src/app/web and must get the longer; pid 11 lies only
    // under /src/app; pid 12 under none.
    folders = {{10, "/src/app/web/pages"}, {11, "/src/app/lib"}, {12, "/tmp/elsewhere"}};
    context->refresh(app(10, "org.gnome.TextEditor"));
    ASSERT_TRUE(testenv::waitFor([&] { return context->activeRoot() == QString("/src/app/web"); }));
    context->refresh(app(11, "org.gnome.TextEditor"));
    ASSERT_TRUE(testenv::waitFor([&] { return context->activeRoot() == QString("/src/app"); }));
    EXPECT_EQ(changes, 2);

    // The same root again changes nothing; no folder at all keeps the project.
    context->refresh(app(11, "org.gnome.TextEditor"));
    context->refresh(app(99, "org.gnome.TextEditor"));
    // There is no change to wait for, so both lookups get a fixed time in which a wrong answer
    // would show.
    testenv::pumpFor(200);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(context->activeRoot(), QString("/src/app"));

    // A folder outside every project clears it.
    context->refresh(app(12, "org.gnome.TextEditor"));
    ASSERT_TRUE(testenv::waitFor([&] { return !context->activeRoot().has_value(); }));
    EXPECT_EQ(changes, 3);
}

TEST_F(ProjectContextTest, OnlyTheLatestLookupIsApplied)
{
    make();
    registerRoots({"/src/a", "/src/b"});
    folders = {{10, "/src/a"}, {11, "/src/b"}};
    // The first lookup is overtaken: its answer comes after the second was asked.
    QSemaphore release;
    // Only pid 10 is held, and it is released after both refreshes, so its answer is out of date
    // by the time it comes.
    beforeAnswer = [&](qint64 pid) {
        if (pid == 10)
            release.acquire();
    };
    QList<std::optional<QString>> applied;
    QObject::connect(context.get(), &ProjectContext::activeRootChanged,
                     [&] { applied << context->activeRoot(); });
    context->refresh(app(10, "org.gnome.TextEditor"));
    context->refresh(app(11, "org.gnome.TextEditor"));
    release.release();
    ASSERT_TRUE(testenv::waitFor([&] { return !applied.isEmpty(); }));
    // Goes on after the first change, so that a late /src/a would be caught as a second entry.
    testenv::pumpFor(200);
    EXPECT_EQ(applied, (QList<std::optional<QString>>{QString("/src/b")}));
}

TEST_F(ProjectContextTest, AnAnswerForTheApplicationStillAskedForStands)
{
    make();
    registerRoots({"/src/a", "/src/b"});
    folders = {{10, "/src/a"}};
    // The terminal is asked again while its first lookup is still under way, and the second
    // lookup is slow: the first answer is as good as the second will be.
    QSemaphore first;
    QSemaphore second;
    int calls = 0;
    // The first lookup waits on one semaphore and later ones on another, so the test decides when
    // each may answer.
    beforeAnswer = [&](qint64) {
        if (++calls == 1)
            first.acquire();
        else
            second.acquire();
    };
    context->refresh(app(10, "org.gnome.TextEditor"));
    context->refresh(app(10, "org.gnome.TextEditor"));
    first.release();
    // An EXPECT, because an ASSERT would return before second.release() and leave the project
    // thread waiting.
    EXPECT_TRUE(testenv::waitFor([&] { return context->activeRoot() == QString("/src/a"); }));
    // The later answer, now for another folder, still replaces it.
    folders = {{10, "/src/b"}};
    // The table was changed before this release, and the held lookup reads it only after its hook,
    // so it answers /src/b.
    second.release();
    EXPECT_TRUE(testenv::waitFor([&] { return context->activeRoot() == QString("/src/b"); }));
}

TEST_F(ProjectContextTest, ATerminalInFrontIsAskedAgainUntilAnotherApplicationComes)
{
    make(100);
    // Nothing registered: no lookup and no timer.
    front.front = app(10, "xterm");
    context->refresh(front.front);
    // Three recheck intervals, enough for a timer to have asked if one were running.
    testenv::pumpFor(300);
    EXPECT_EQ(lookups, 0);
    EXPECT_FALSE(context->timerRunning());

    registerRoots({"/src/a"});
    context->refresh(front.front);
    EXPECT_TRUE(context->timerRunning());
    // The test itself asked once since the project was registered, so the other lookups come from
    // the timer.
    ASSERT_TRUE(testenv::waitFor([&] { return lookups >= 3; }, 3000));

    // This application itself leaves the timer as it is; another application stops it.
    context->refresh(app(QCoreApplication::applicationPid(), "ombrix"));
    EXPECT_TRUE(context->timerRunning());
    context->refresh(app(20, "org.gnome.TextEditor"));
    EXPECT_FALSE(context->timerRunning());
    testenv::pumpFor(150); // a lookup already asked may still finish
    // The count is taken after the pause, so a lookup already under way is not mistaken for a new
    // one; four more intervals must then add none.
    const int after = lookups;
    testenv::pumpFor(400);
    EXPECT_EQ(lookups, after);
}

TEST_F(ProjectContextTest, RegistrationRaisesToTheRepositoryAndRefusesBroadFolders)
{
    const QString repo = dir.path() + "/repo";
    QDir().mkpath(repo + "/src");
    QProcess git;
    git.start("/usr/bin/git", {"init", "-q", repo});
    ASSERT_TRUE(git.waitForFinished(10000));
    make();

    // The outer optional says whether the callback has come, the inner one is its answer, where
    // nothing means refused.
    std::optional<std::optional<QString>> answer;
    const auto done = [&](const std::optional<QString>& root) { answer = root; };
    context->registerFolder(repo + "/src", done);
    ASSERT_TRUE(testenv::waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, repo);
    ASSERT_EQ(context->store().projects.size(), 1);
    EXPECT_EQ(context->store().projects.first().name, "repo");

    for (const QString& broad : {QString("/"), home, QString(home + "/")}) {
        // Without the reset the wait would end at once on the answer of the previous folder.
        answer.reset();
        context->registerFolder(broad, done);
        ASSERT_TRUE(testenv::waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, std::nullopt) << broad.toStdString();
    }
    EXPECT_EQ(context->store().projects.size(), 1);
}

TEST_F(ProjectContextTest, ActiveNeedsTrackingOrAPin)
{
    Settings::projectVocabAuto.set(false);
    make();
    registerRoots({"/src/a"});
    // Sets the root directly, without a lookup; active() stays empty while tracking is off and
    // nothing is pinned.
    context->setActiveRoot(QString("/src/a"));
    EXPECT_EQ(context->active(), std::nullopt);
    context->pin("/src/a");
    ASSERT_TRUE(context->active());
    EXPECT_EQ(context->active()->root, "/src/a");
    // Tracking is off already, but the call still drops the pin.
    context->setAuto(false);
    EXPECT_EQ(context->active(), std::nullopt) << "setAuto drops the pin";
    // The active root outlived both the pin and its removal, so turning tracking on gives the
    // project back without a new lookup.
    context->setAuto(true);
    EXPECT_TRUE(Settings::projectVocabAuto.get());
    EXPECT_EQ(context->active()->root, "/src/a");
}

TEST_F(ProjectContextTest, AFailedSaveIsKnownUntilTheNextSaveWritesEverything)
{
    // The data folder's place is taken by a file: nothing can be written under it.
    writeFile(dir.path() + "/data", "not a folder");
    ProjectContext& projects = make();
    int changes = 0;
    QObject::connect(&projects, &ProjectContext::unsavedChanged, [&] { ++changes; });
    EXPECT_FALSE(projects.unsaved());
    registerRoots({"/src/a"});
    EXPECT_TRUE(projects.unsaved());
    projects.update([](ProjectVocabStore& store) {
        store.update("/src/a", [](ProjectVocabRecord& r) { r.entries = {{"Zorblat", {}}}; });
    });
    EXPECT_TRUE(projects.unsaved());
    // The second failed save leaves the state as it was, so the signal comes only for the first.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(projects.store().record("/src/a")->entries.size(), 1) << "kept for this run";

    QFile::remove(dir.path() + "/data");
    QDir().mkpath(dir.path() + "/data");
    // An unrelated change is enough: a save writes the whole store, so /src/a and its entry from
    // the failed saves reach the disk as well.
    registerRoots({"/src/b"});
    EXPECT_FALSE(projects.unsaved());
    EXPECT_EQ(changes, 2);
    const auto stored = ProjectVocab::decode(readFile(file));
    // Decoding gives either a store or something else, and std::get would throw on the latter, so
    // the test stops here first.
    ASSERT_TRUE(std::holds_alternative<ProjectVocabStore>(stored));
    const ProjectVocabStore& store = std::get<ProjectVocabStore>(stored);
    ASSERT_EQ(store.projects.size(), 2);
    EXPECT_EQ(store.record("/src/a")->entries.size(), 1);
}

} // namespace
