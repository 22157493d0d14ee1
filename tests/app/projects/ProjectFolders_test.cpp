// Finding an application's working folder: the fake multiplexer's focused pane at its fixed
// places, the newest shell of a real terminal (xterm) read from /proc, and the folder a
// document URL stands for.
// services: x11
#include "FakeFrontAppMonitor.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "app/handoff/HandoffRunner.h"
#include "app/projects/ProjectContext.h"
#include "app/projects/ProjectFolders.h"
#include "app/projects/ProjectScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testenv::writeFile;

void script(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

const QString fakePlexo =
    QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/handoff-peers/fake-plexo");

// The fake multiplexer (tests/support/handoff-peers/fake-plexo) at `path`, answering the
// snapshot with a focused pane in `cwd`, with `status`, or never (`hang`).
void plexoAt(const QString& path, const QString& cwd, int status = 0, bool hang = false)
{
    const QString fixtures = path + ".json";
    const QJsonObject snapshot{
        {"result",
         QJsonObject{
             {"snapshot",
              QJsonObject{{"focused_pane_id", "p2"},
                          {"panes", QJsonArray{QJsonObject{{"pane_id", "p1"}, {"cwd", "/nowhere"}},
                                               QJsonObject{{"pane_id", "p2"}, {"cwd", cwd}}}}}}}}};
    writeFile(fixtures,
              QJsonDocument(
                  QJsonObject{
                      {"api snapshot",
                       QJsonObject{{"stdout", QString::fromUtf8(QJsonDocument(snapshot).toJson())},
                                   {"status", status}}}})
                  .toJson());
    // The fake reads its fixtures from the environment the probe passes on.
    script(path, "FAKE_PLEXO_FIXTURES='" + fixtures.toUtf8() + "' FAKE_PLEXO_HANG=" +
                     (hang ? "1" : "0") + " exec '" + fakePlexo.toUtf8() + "' \"$@\"\n");
}

struct ProjectFoldersTest : ::testing::Test
{
    QTemporaryDir dir;
    QString home = dir.path() + "/home";
    QString project = dir.path() + "/home/src/proj";
    ProjectFolders::Config config;
    QList<QProcess*> started;

    void SetUp() override
    {
        QDir().mkpath(project + "/sub");
        config.home = home;
        config.plexoPaths = {dir.path() + "/a/plexo", dir.path() + "/b/plexo",
                             dir.path() + "/c/plexo"};
        // The fake CLI is a script: on a loaded machine its start alone can outlast the real
        // CLI's second, so an answer is given a limit it cannot miss by accident.
        config.plexoLimit = std::chrono::seconds(30);
    }
    void TearDown() override
    {
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(2000);
            delete p;
        }
    }

    // A process tree: a parent shell whose children sleep in the given folders, started in
    // this order.
    qint64 treeIn(const QStringList& cwds)
    {
        QString body;
        for (const QString& cwd : cwds)
            body += QStringLiteral("(cd '%1' && exec sleep 60) & sleep 0.05; ").arg(cwd);
        body += "wait";
        auto* p = new QProcess;
        started << p;
        // The parent's own short sleeps stand in "/", too broad to count.
        p->setWorkingDirectory("/");
        p->start("/bin/sh", {"-c", body});
        EXPECT_TRUE(p->waitForStarted());
        return p->processId();
    }
};

TEST_F(ProjectFoldersTest, TheMultiplexerAtItsFirstExecutablePlaceAnswers)
{
    writeFile(dir.path() + "/a/plexo", "not executable");
    plexoAt(dir.path() + "/b/plexo", project);
    plexoAt(dir.path() + "/c/plexo", "/elsewhere");
    EXPECT_EQ(ProjectFolders(config).plexoCwd(), project);

    plexoAt(dir.path() + "/b/plexo", project, 1);
    EXPECT_EQ(ProjectFolders(config).plexoCwd(), std::nullopt) << "a failing CLI is no answer";
    plexoAt(dir.path() + "/b/plexo", project, 0, true);
    ProjectFolders::Config hasty = config;
    hasty.plexoLimit = std::chrono::seconds(1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ProjectFolders(hasty).plexoCwd(), std::nullopt);
    EXPECT_LT(clock.elapsed(), 10000) << "a hung CLI is ended at its limit, not at the test's";
}

TEST_F(ProjectFoldersTest, ATerminalsNewestUsableShellDecides)
{
    const qint64 terminal = treeIn({project, project + "/sub", "/"});
    ProjectFolders folders(config);
    // Wait for the three children to stand in their folders.
    ASSERT_TRUE(
        testenv::waitFor([&] { return folders.shellCwd(terminal) == project + "/sub"; }, 5000))
        << "the newest child sits in \"/\", too broad; the next newest wins";
    EXPECT_EQ(folders.findFolder(terminal, true), project + "/sub");

    // The multiplexer wins when it answers; a too-broad answer of it ends the lookup.
    plexoAt(dir.path() + "/a/plexo", project);
    EXPECT_EQ(ProjectFolders(config).findFolder(terminal, true), project);
    plexoAt(dir.path() + "/a/plexo", home);
    EXPECT_EQ(ProjectFolders(config).findFolder(terminal, true), std::nullopt);

    EXPECT_EQ(folders.findFolder(0, true), std::nullopt) << "no process, no folder";

    // Only once the child stands in the home folder does its absence of an answer show.
    const qint64 onlyHome = treeIn({home});
    const auto childIn = [](qint64 pid, const QString& folder) {
        QFile list(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (!list.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& child : list.readAll().split(' '))
            if (!child.trimmed().isEmpty() &&
                QFileInfo(QStringLiteral("/proc/%1/cwd").arg(QString::fromLatin1(child.trimmed())))
                        .symLinkTarget() == folder)
                return true;
        return false;
    };
    ASSERT_TRUE(testenv::waitFor([&] { return childIn(onlyHome, home); }));
    EXPECT_EQ(folders.shellCwd(onlyHome), std::nullopt);
}

// A home reached through a symbolic link, as on managed machines: a shell standing in it
// (the kernel names its folder resolved), the multiplexer naming it through the link, and a
// link's folder raised to its root, are all the home, too broad to be a project.
TEST_F(ProjectFoldersTest, AHomeBehindASymbolicLinkIsStillTooBroad)
{
    const QString real = QFileInfo(dir.path()).canonicalFilePath() + "/data/dev";
    const QString linked = dir.path() + "/home-dev";
    QDir().mkpath(real + "/proj");
    ASSERT_TRUE(QFile::link(real, linked));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", linked.toUtf8());
    struct Restore
    {
        QByteArray home;
        ~Restore() { qputenv("HOME", home); }
    } restore{savedHome};

    ProjectFolders::Config system = ProjectFolders::Config::system();
    EXPECT_EQ(system.home, real);
    EXPECT_EQ(ProjectScanner::Config::system().home, real);
    EXPECT_EQ(HandoffRunner::Config::system().home, real);

    system.plexoPaths = config.plexoPaths;
    const qint64 terminal = treeIn({real});
    ProjectFolders folders(system);
    testenv::pumpFor(300);
    EXPECT_EQ(folders.findFolder(terminal, true), std::nullopt) << "a shell at ~";
    const qint64 inProject = treeIn({linked + "/proj"});
    EXPECT_TRUE(testenv::waitFor(
        [&] { return folders.findFolder(inProject, true) == real + "/proj"; }, 5000))
        << "a folder inside the home is a project";

    plexoAt(dir.path() + "/a/plexo", linked);
    EXPECT_EQ(ProjectFolders(system).findFolder(inProject, true), std::nullopt)
        << "the multiplexer names the home through the link";

    ProjectScanner::Config noGit;
    noGit.git = dir.path() + "/no-git";
    EXPECT_EQ(ProjectScanner::repoRoot(linked, noGit), real);
    EXPECT_EQ(ProjectScanner::repoRoot(linked + "/", ProjectScanner::Config()), real);
}

TEST_F(ProjectFoldersTest, AnXtermInFrontMakesItsShellsRepositoryCurrent)
{
    if (!testenv::hasService("x11"))
        GTEST_SKIP() << "no X display";
    QProcess git;
    git.start("/usr/bin/git", {"init", "-q", project});
    ASSERT_TRUE(git.waitForFinished(10000));

    auto* xterm = new QProcess;
    started << xterm;
    xterm->setWorkingDirectory(project + "/sub");
    xterm->start("/usr/bin/xterm", {"-e", "/bin/bash", "--norc"});
    ASSERT_TRUE(xterm->waitForStarted());

    FakeFrontAppMonitor front;
    front.front = RunningApp{xterm->processId(), "xterm", "XTerm"};
    ProjectFolders folders(config);
    ProjectScanner::Config scanner;
    ProjectContext context(ProjectContext::Ports{
        .frontApp = front,
        .findFolder = [&folders](qint64 pid,
                                 bool terminal) { return folders.findFolder(pid, terminal); },
        .repoRoot = [scanner](const QString& f) { return ProjectScanner::repoRoot(f, scanner); },
        .home = home,
        .filePath = dir.path() + "/projects.json",
    });
    std::optional<std::optional<QString>> registered;
    context.registerFolder(project + "/sub",
                           [&](const std::optional<QString>& root) { registered = root; });
    ASSERT_TRUE(testenv::waitFor([&] { return registered.has_value(); }));
    ASSERT_EQ(*registered, project);

    ASSERT_TRUE(testenv::waitFor(
        [&] {
            context.refresh(front.front);
            testenv::pumpFor(100);
            return context.activeRoot() == project;
        },
        10000));
    EXPECT_TRUE(context.timerRunning());
}

TEST_F(ProjectFoldersTest, ADocumentURLStandsForItsFolder)
{
    writeFile(project + "/src/main.rs", "");
    QDir().mkpath(project + "/App.xcodeproj");
    QDir().mkpath(project + "/.config");
    const struct
    {
        QString url;
        std::optional<QString> folder;
    } cases[] = {
        {QUrl::fromLocalFile(project + "/src/main.rs").toString(), project + "/src"},
        {QUrl::fromLocalFile(project).toString(), project},
        {QUrl::fromLocalFile(project + "/App.xcodeproj").toString(), project},
        {QUrl::fromLocalFile(project + "/.config").toString(), project + "/.config"},
        {QUrl::fromLocalFile(project + "/gone.txt").toString(), std::nullopt},
        {"https://example.com/a.txt", std::nullopt},
        {"not a url at all %%", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectFolders::folderOfDocument(c.url), c.folder) << c.url.toStdString();
}

} // namespace
