// The scan runner against real git work trees in a temporary folder: the repository root and
// the listing, their fallbacks when git is missing, fails or hangs (every child has a limit),
// the scan with progress and cancellation, and the agent step with a scripted agent CLI.
#include "TestEnv.h"
#include "TestFiles.h"
#include "app/projects/ProjectScanner.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;
using testenv::writeFile;

// Gives each test a fresh repository with tracked, untracked and ignored files and runs the
// scanner's calls against it, both those that return a value and those that report through a
// callback. Tests vary the shared `config` (another git, shorter limits, a scripted agent) before
// handing it over. Callback results land in locals that the test waits on; where nothing may
// arrive, the test lets events run for a fixed time and checks that a flag stayed false. Scripts
// stand in for outside programs and leave files behind, which show whether, where and under which
// pid they ran.
void git(const QString& folder, const QStringList& arguments)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // The identity is passed on the command line so that the commit works on a machine where git
    // has no user configured.
    p.start(QStringLiteral("/usr/bin/git"),
            QStringList{"-c", "user.name=t", "-c", "user.email=t@example.com"} + arguments);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// An executable script at `path`.
void script(const QString& path, const QByteArray& body)
{
    // The interpreter line has to be the very first bytes of the file, or the system cannot start
    // the script by its path.
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// Signal 0 delivers nothing and only checks that the process exists. The guard matters because
// kill() takes 0 as the caller's own process group, which would succeed, and 0 is what
// toLongLong() gives for unreadable text. A child that has exited but is not yet reaped still
// counts as alive.
bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

struct ProjectScannerTest : ::testing::Test
{
    // Declared first because `repo` is built from its path; the folder and all that the tests put
    // in it go when the fixture is destroyed.
    QTemporaryDir dir;
    QString repo = dir.path() + "/repo";
    ProjectScanner::Config config;
    QObject context;

    void SetUp() override
    {
        config.home = dir.path() + "/home"; // no prompt history
        config.grace = 500ms;
        writeFile(repo + "/README.md", "# Quillmark\nQuillmark renders Zephyrine notes.\n");
        writeFile(repo + "/src/main.rs", "fn quillmark_render() { let zephyrine = 1; }\n");
        writeFile(repo + "/.gitignore", "ignored/\n");
        // This name occurs in no other file, so finding it among the terms would prove that an
        // ignored file was read.
        writeFile(repo + "/ignored/secret.rs", "fn hidden_thing() {}\n");
        writeFile(repo + "/src/untracked.rs", "fn vorpalix_engine() { let vorpalix = 2; }\n");
        writeFile(repo + "/src/more.rs", "struct Vorpalix; fn vorpalix_more() {}\n");
        git(repo, {"init", "-q"});
        // Only these three are added. The two files that mention vorpalix stay untracked, so that
        // term can come from nowhere else.
        git(repo, {"add", "README.md", "src/main.rs", ".gitignore"});
        git(repo, {"commit", "-qm", "start"});
    }
};

TEST_F(ProjectScannerTest, RepoRootRaisesToTheTopLevelOrKeepsTheCleanedFolder)
{
    QDir().mkpath(dir.path() + "/plain/sub");
    const QString hanging = dir.path() + "/hanging-git";
    script(hanging, "sleep 30\n");
    ProjectScanner::Config slow = config;
    slow.git = hanging;
    slow.gitLimit = 300ms;
    ProjectScanner::Config none = config;
    none.git = dir.path() + "/no-git";

    EXPECT_EQ(ProjectScanner::repoRoot(repo + "/src", config), repo);
    // Here git runs but finds no work tree, so the path is only cleaned: "plain/sub/../sub/"
    // becomes "plain/sub".
    EXPECT_EQ(ProjectScanner::repoRoot(dir.path() + "/plain/sub/../sub/", config),
              dir.path() + "/plain/sub");
    // With no git to ask, the folder inside the repository is kept and not raised to `repo`; just
    // the trailing slash goes.
    EXPECT_EQ(ProjectScanner::repoRoot(repo + "/src/", none), repo + "/src");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ProjectScanner::repoRoot(repo + "/src", slow), repo + "/src");
    // The script would sleep for 30 s; a 300 ms limit and a 500 ms grace leave ample room below 3
    // s.
    EXPECT_LT(clock.elapsed(), 3000) << "a hung git is ended at its limit";
}

TEST_F(ProjectScannerTest, GitListsTrackedAndUntrackedFilesButNotIgnoredOnes)
{
    auto listed = ProjectScanner::gitFiles(repo, config);
    ASSERT_TRUE(listed);
    // Sorted because the order of the listing is not part of what is checked.
    listed->sort();
    EXPECT_EQ(*listed, (QStringList{".gitignore", "README.md", "src/main.rs", "src/more.rs",
                                    "src/untracked.rs"}));

    const QString empty = dir.path() + "/empty";
    QDir().mkpath(empty);
    git(empty, {"init", "-q"});
    // A work tree without files gives an empty list, while a folder outside any work tree gives
    // nullopt below; callers can tell the two apart.
    EXPECT_EQ(ProjectScanner::gitFiles(empty, config), QStringList{});

    QDir().mkpath(dir.path() + "/plain");
    EXPECT_EQ(ProjectScanner::gitFiles(dir.path() + "/plain", config), std::nullopt);
    ProjectScanner::Config none = config;
    none.git = dir.path() + "/no-git";
    EXPECT_EQ(ProjectScanner::gitFiles(repo, none), std::nullopt);
}

// A repository, as a cloned project or an unpacked archive brings it, whose configuration,
// attributes and hooks name a program for every setting that could have git start one, and an
// environment that names more: listing, raising to the top level and a whole scan run none.
TEST_F(ProjectScannerTest, NoProgramTheRepositoryOrTheEnvironmentNamesRuns)
{
    const QString marks = dir.path() + "/marks";
    QDir().mkpath(marks);
    // Each program leaves a file named for the setting that started it.
    auto program = [&](const QString& name) {
        const QString path = dir.path() + "/programs/" + name;
        // Records its arguments, then copies input to output, so that used as a filter it would
        // hand the content on unchanged.
        script(path, "echo \"$*\" >> '" + marks.toUtf8() + "/" + name.toUtf8() + "'\ncat\n");
        return path;
    };
    const QStringList hookNames{"post-index-change", "post-checkout", "pre-commit",
                                "reference-transaction", "fsmonitor-watchman"};
    // Both places are filled because core.hooksPath, set below, makes git look there instead of in
    // .git/hooks.
    for (const QString& folder : {repo + "/.git/hooks", dir.path() + "/hooks"})
        for (const QString& hook : hookNames)
            script(folder + "/" + hook,
                   "echo >> '" + marks.toUtf8() + "/hook-" + hook.toUtf8() + "'\n");
    // The include comes last in the settings, and git lets the last value win, so this program
    // replaces the core.fsmonitor set directly above it. Each has its own mark name, so a failure
    // tells which one ran.
    writeFile(dir.path() + "/included.config",
              "[core]\n\tfsmonitor = " + program("included-fsmonitor").toUtf8() + "\n");
    const QStringList settings{
        "[core]",
        "fsmonitor = " + program("fsmonitor"),
        "pager = " + program("pager"),
        "askPass = " + program("askpass"),
        "sshCommand = " + program("ssh"),
        "gitProxy = " + program("proxy"),
        "editor = " + program("editor"),
        "hooksPath = " + dir.path() + "/hooks",
        "[pager]",
        "ls-files = " + program("pager-ls-files"),
        "rev-parse = " + program("pager-rev-parse"),
        "[diff]",
        "external = " + program("diff-external"),
        "[filter \"mark\"]",
        "clean = " + program("filter-clean"),
        "smudge = " + program("filter-smudge"),
        "process = " + program("filter-process"),
        "[credential]",
        "helper = !" + program("credential"),
        "[include]",
        "path = " + dir.path() + "/included.config",
    };
    // Appended, so that what `git init` wrote stays valid; git merges a second [core] section with
    // the first.
    QFile gitConfig(repo + "/.git/config");
    ASSERT_TRUE(gitConfig.open(QIODevice::Append));
    gitConfig.write((settings.join(u'\n') + u'\n').toUtf8());
    gitConfig.close();
    // The filter programs apply only to paths that carry this attribute, so every path is given
    // it.
    writeFile(repo + "/.gitattributes", "* filter=mark diff=mark\n");

    // Run once with the repository's settings alone and once more with the environment added. The
    // fatal assertions return from the lambda, which is why it has no return value.
    auto runEverything = [&] {
        EXPECT_EQ(ProjectScanner::repoRoot(repo + "/src", config), repo);
        const auto listed = ProjectScanner::gitFiles(repo, config);
        ASSERT_TRUE(listed);
        EXPECT_TRUE(listed->contains("src/untracked.rs")) << "the listing itself still works";
        std::optional<ProjectScanResult> result;
        auto scanner = ProjectScanner::create(config);
        scanner->start(
            repo, {}, {}, &context, {},
            [&](const ProjectScanResult& r, bool, const QList<ProjectTerm>&) { result = r; });
        ASSERT_TRUE(testenv::waitFor([&] { return result.has_value(); }, 20000));
    };
    // Empty when no program ran; otherwise the mark names joined by commas, so that a failed
    // comparison names the settings at work.
    auto started = [&] { return QDir(marks).entryList(QDir::Files).join(u',').toStdString(); };
    runEverything();
    EXPECT_EQ(started(), "") << "the repository's own settings";

    // What this process may have inherited (a terminal's or a session's variables).
    const QList<std::pair<const char*, QString>> inherited{
        {"GIT_PAGER", program("env-git-pager")},
        {"PAGER", program("env-pager")},
        {"GIT_EXTERNAL_DIFF", program("env-external-diff")},
        {"GIT_ASKPASS", program("env-askpass")},
        {"SSH_ASKPASS", program("env-ssh-askpass")},
        {"GIT_SSH_COMMAND", program("env-ssh")},
        {"GIT_EDITOR", program("env-editor")},
        {"GIT_CONFIG_COUNT", "1"},
        {"GIT_CONFIG_KEY_0", "core.fsmonitor"},
        {"GIT_CONFIG_VALUE_0", program("env-config-fsmonitor")},
        {"GIT_CONFIG_PARAMETERS", "'core.fsmonitor'='" + program("env-parameters") + "'"},
    };
    // Set in this process, from which children inherit by default. GIT_CONFIG_COUNT of 1 makes git
    // read the one pair numbered 0 as a further setting.
    for (const auto& [name, value] : inherited)
        qputenv(name, value.toUtf8());
    // Unsets the variables however the test ends, so that later tests in this process do not see
    // them. It holds a reference, so `inherited` must be declared before it and thus outlive it.
    struct Restore
    {
        const QList<std::pair<const char*, QString>>& names;
        ~Restore()
        {
            for (const auto& [name, value] : names)
                qunsetenv(name);
        }
    } restore{inherited};

    runEverything();
    // The marks were found empty after the first run and are not cleared, so a new name here comes
    // from the variables.
    EXPECT_EQ(started(), "") << "the inherited environment";
}

TEST_F(ProjectScannerTest, RunGivesOutputOnlyForAZeroExitAndEndsAtItsLimit)
{
    QElapsedTimer clock;
    clock.start();
    // The child writes "out" before it fails, which shows that text from a non-zero exit is
    // withheld and not passed on as a result.
    const auto failed = ProjectScanner::run("/bin/sh", {"-c", "echo out; exit 1"}, 5000ms, 500ms);
    EXPECT_TRUE(failed.started);
    EXPECT_EQ(ProjectScanner::output(failed), std::nullopt);
    EXPECT_LT(clock.elapsed(), 2000) << "an exit does not wait for the limit";

    // A limit of 0 must not end the child at once. The output holds a zero byte, so the expected
    // value needs its explicit length of 3; as a plain C string it would stop after "a".
    const auto ok = ProjectScanner::run("/bin/sh", {"-c", "printf 'a\\0b'"}, 0ms, 500ms);
    EXPECT_EQ(ProjectScanner::output(ok), QByteArray("a\0b", 3));

    clock.restart();
    // The shell ignores the termination request, and so does the sleep it starts, since ignored
    // signals are inherited. The call should thus take about 200 + 300 = 500 ms.
    const auto hung =
        ProjectScanner::run("/bin/sh", {"-c", "trap '' TERM; sleep 30"}, 200ms, 300ms);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_EQ(ProjectScanner::output(hung), std::nullopt);
    EXPECT_LT(clock.elapsed(), 3000) << "a child ignoring the request is killed after the grace";

    EXPECT_FALSE(ProjectScanner::run(dir.path() + "/missing", {}, 100ms, 100ms).started);
    // The flag is set before the call, so the child must not be started at all.
    auto cancelled = std::make_shared<std::atomic_bool>(true);
    EXPECT_FALSE(ProjectScanner::run("/bin/true", {}, 100ms, 100ms, cancelled).started);
}

TEST_F(ProjectScannerTest, AScanDeliversItsTermsOnTheGuiThreadAndNothingOnceCancelled)
{
    std::optional<ProjectScanResult> result;
    // Starts as the opposite of what is expected, so the check below passes only if the callback
    // set it.
    bool codeOnly = false;
    QList<ProjectTerm> pool;
    auto scanner = ProjectScanner::create(config);
    scanner->start(repo, {}, {}, &context, {},
                   [&](const ProjectScanResult& r, bool c, const QList<ProjectTerm>& p) {
                       EXPECT_EQ(QThread::currentThread(), qApp->thread());
                       result = r;
                       codeOnly = c;
                       pool = p;
                   });
    ASSERT_TRUE(testenv::waitFor([&] { return result.has_value(); }, 20000));
    QStringList terms;
    // Lowercased because the code spells the words both ways, as in Quillmark and
    // quillmark_render.
    for (const ProjectTerm& t : result->terms)
        terms << t.term.toLower();
    EXPECT_TRUE(terms.contains("quillmark")) << terms.join(',').toStdString();
    EXPECT_TRUE(terms.contains("vorpalix"))
        << "untracked files are read: " << terms.join(u',').toStdString();
    EXPECT_FALSE(terms.join(',').contains("hidden")) << "ignored files are not";
    EXPECT_TRUE(codeOnly) << "no prompt history confirms anything";
    EXPECT_FALSE(pool.isEmpty());

    bool delivered = false;
    auto cancelled = ProjectScanner::create(config);
    cancelled->start(
        repo, {}, {}, &context, {},
        [&](const ProjectScanResult&, bool, const QList<ProjectTerm>&) { delivered = true; });
    // No events are handled between start and cancel, so a result that is ready early must still
    // be held back. The pause afterwards gives a scan time to deliver wrongly.
    cancelled->cancel();
    testenv::pumpFor(1500);
    EXPECT_FALSE(delivered);
}

// The scan keeps few terms by code score, but every term the project's prompts use: weak
// terms of the code that two prompts mention are still ranked first.
TEST_F(ProjectScannerTest, TermsThePromptsUseSurviveTheCutByCodeScore)
{
    const QString big = dir.path() + "/big";
    QString strong;
    // The two letters make 200 distinct names: i = 0 gives "aa", i = 27 gives "bb" and i = 199
    // gives "rh" (199 % 26 = 17, 199 / 26 = 7).
    for (int i = 0; i < 200; ++i)
        strong += QStringLiteral("class Strongname%1%2 {}\n")
                      .arg(QChar(u'a' + i % 26))
                      .arg(QChar(u'a' + i / 26));
    const QStringList weak{"zorblat", "quintaro", "helmsly", "vorpent", "marbleck"};
    // The strong names are class declarations in three files, the weak ones plain words in two, so
    // that code alone favours the strong.
    for (int f = 0; f < 3; ++f)
        writeFile(big + QStringLiteral("/s%1.kt").arg(f), strong.toUtf8());
    for (int f = 0; f < 2; ++f)
        writeFile(big + QStringLiteral("/w%1.kt").arg(f),
                  ("val x = " + weak.join(" + ") + "\n").toUtf8());
    QByteArray history;
    // One JSON object per line, so the compact form is needed; the indented one would spread an
    // entry over several lines. Both entries name the scanned folder and carry fresh timestamps, 1
    // ms apart.
    for (int p = 0; p < 2; ++p)
        history += QJsonDocument(
                       QJsonObject{{"project", big},
                                   {"display", "fix " + weak.join(' ')},
                                   {"timestamp", double(QDateTime::currentMSecsSinceEpoch() - p)}})
                       .toJson(QJsonDocument::Compact) +
                   "\n";
    writeFile(config.home + "/.claude/history.jsonl", history);
    config.git = dir.path() + "/no-git";

    std::optional<ProjectScanResult> result;
    bool codeOnly = true;
    auto scanner = ProjectScanner::create(config);
    scanner->start(big, {}, {}, &context, {},
                   [&](const ProjectScanResult& r, bool c, const QList<ProjectTerm>&) {
                       result = r;
                       codeOnly = c;
                   });
    ASSERT_TRUE(testenv::waitFor([&] { return result.has_value(); }, 20000));
    EXPECT_FALSE(codeOnly);
    QStringList shown;
    for (const ProjectTerm& term : result->terms)
        shown << term.term;
    shown.sort();
    QStringList expected = weak;
    expected.sort();
    // Exact equality: all five weak terms are there and none of the 200 strong names is. Both
    // lists are sorted, so the ranking itself is not checked.
    EXPECT_EQ(shown, expected);
}

TEST_F(ProjectScannerTest, ProgressIsReportedPerHundredFilesOfAWalk)
{
    const QString big = dir.path() + "/big";
    for (int i = 0; i < 250; ++i)
        writeFile(big + QStringLiteral("/f%1.rs").arg(i), "fn zorblat_thing() {}\n");
    config.git = dir.path() + "/no-git"; // walked
    QList<qint64> reports;
    bool done = false;
    auto scanner = ProjectScanner::create(config);
    scanner->start(
        big, {}, {}, &context, [&](qint64 count) { reports << count; },
        [&](const ProjectScanResult& r, bool, const QList<ProjectTerm>&) {
            EXPECT_EQ(r.filesRead, 250);
            done = true;
        });
    ASSERT_TRUE(testenv::waitFor([&] { return done; }, 20000));
    // Of 250 files the last 50 fill no further hundred, so they show only in the result's count.
    // Comparing lists checks the order of the reports too.
    EXPECT_EQ(reports, (QList<qint64>{100, 200}));
}

TEST_F(ProjectScannerTest, TheAgentsPicksArriveAndACancelEndsTheAgent)
{
    const QString pidFile = dir.path() + "/agent.pid";
    const QString agent = dir.path() + "/agent";
    // Records its pid and working folder; answers at once unless told to hang.
    script(agent,
           "echo $$ > '" + pidFile.toUtf8() + "'\npwd > '" + dir.path().toUtf8() +
               "/agent.cwd'\n[ -e '" + dir.path().toUtf8() +
               "/hang' ] && exec sleep 30\n"
               "printf '%s' '{\"is_error\":false,\"result\":\"[{\\\"term\\\":\\\"Quillmark\\\","
               "\\\"aliases\\\":[\\\"quill mark\\\"]}]\"}'\n");
    config.findAgent = [agent] { return std::optional(agent); };
    const QList<ProjectTerm> pool{ProjectTerm{"Quillmark", 1, {}, {}, 1, 0}};

    // The outer optional tells whether the callback ran, the inner one whether the agent gave
    // picks; an agent that fails would fill the outer and leave the inner empty.
    std::optional<std::optional<QList<ProjectVocabAgent::Suggestion>>> picks;
    auto scanner = ProjectScanner::create(config);
    scanner->startAgent(repo, pool, &context, [&](const auto& p) { picks = p; });
    ASSERT_TRUE(testenv::waitFor([&] { return picks.has_value(); }, 10000));
    ASSERT_TRUE(picks->has_value());
    ASSERT_EQ((*picks)->size(), 1);
    // The script's answer is wrapped twice: an object whose `result` is a string, which in turn
    // holds the JSON array of picks.
    EXPECT_EQ((*picks)->first().term, "Quillmark");
    EXPECT_EQ((*picks)->first().aliases, QStringList{"quill mark"});
    EXPECT_EQ(testenv::readFile(dir.path() + "/agent.cwd").trimmed(), repo.toUtf8());

    // The script looks for this file and then replaces itself with sleep through exec, which keeps
    // the pid, so the recorded number is that of the process to be ended.
    writeFile(dir.path() + "/hang", "");
    // Left by the first run; if it stayed, the wait below would end at once with the old pid.
    QFile::remove(pidFile);
    bool delivered = false;
    auto hanging = ProjectScanner::create(config);
    hanging->startAgent(repo, pool, &context, [&](const auto&) { delivered = true; });
    // The shell creates the file before echo writes to it, so its existence alone is not enough.
    ASSERT_TRUE(testenv::waitFor(
        [&] { return QFile::exists(pidFile) && !testenv::readFile(pidFile).trimmed().isEmpty(); },
        10000));
    const qint64 pid = testenv::readFile(pidFile).trimmed().toLongLong();
    ASSERT_TRUE(alive(pid));
    hanging->cancel();
    EXPECT_TRUE(testenv::waitFor([&] { return !alive(pid); }, 5000)) << "the agent is ended";
    testenv::pumpFor(300);
    EXPECT_FALSE(delivered);

    // Cancelled before it could start: it never runs.
    QFile::remove(pidFile);
    // A cancel sticks to its scanner: startAgent called afterwards starts nothing and reports
    // nothing.
    auto early = ProjectScanner::create(config);
    early->cancel();
    early->startAgent(repo, pool, &context, [&](const auto&) { delivered = true; });
    testenv::pumpFor(800);
    EXPECT_FALSE(QFile::exists(pidFile));
    EXPECT_FALSE(delivered);
}

TEST_F(ProjectScannerTest, AnAgentOutstayingItsLimitGivesNoPicks)
{
    const QString agent = dir.path() + "/agent";
    // It never exits and never stops writing, so the limit has to hold even while output keeps
    // coming.
    script(agent, "while :; do echo x; done\n");
    config.findAgent = [agent] { return std::optional(agent); };
    config.agentLimit = 300ms;
    std::optional<std::optional<QList<ProjectVocabAgent::Suggestion>>> picks;
    auto scanner = ProjectScanner::create(config);
    scanner->startAgent(repo, {ProjectTerm{"Quillmark", 1, {}, {}, 1, 0}}, &context,
                        [&](const auto& p) { picks = p; });
    ASSERT_TRUE(testenv::waitFor([&] { return picks.has_value(); }, 10000));
    // The callback did run, but with an empty inner value: running out of time is reported as no
    // picks, unlike a cancel, which reports nothing.
    EXPECT_EQ(*picks, std::nullopt);
}

} // namespace
