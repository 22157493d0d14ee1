/*
 * Runs the hand-off runner against a scripted agent and checks both sides: what the agent received
 * (arguments, environment, folder, helper script) and which result the caller is told. A test
 * first edits the desk's config and then builds a runner from it. start() launches a run and
 * returns a shared record that the completion callback fills later; finish() waits for that record
 * to hold a result. Time limits are shortened to fractions of a second, so hanging agents and
 * shells can be tested with generous upper bounds on the clock.
 */
#include "app/handoff/HandoffRunner.h"

#include "FakeAgentDesk.h"
#include "TestEnv.h"
#include "TestFiles.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using Result = HandoffRunner::Result;
using namespace std::chrono_literals;

namespace {

class HandoffRunnerTest : public ::testing::Test
{
protected:
    // Runs after the desk member has been constructed and before the test body, as googletest
    // orders it.
    void SetUp() override { testenv::freshXdgHome(); }

    // Shared between the test and the completion callback, so a late completion still writes to
    // live memory even if the test has let go of its copy. The count makes a doubled or unwanted
    // completion visible.
    struct Outcome
    {
        std::optional<Result> result;
        // Seconds. The start value is negative so that a completion that was not told cannot pass
        // for a measured time.
        double elapsed = -1;
        bool onMainThread = false;
        int calls = 0;
    };

    // Starts a hand-off on the runner and answers where its completion will be told.
    std::shared_ptr<Outcome> start(HandoffRunner& runner, const QString& sentence,
                                   bool bypass = false,
                                   std::optional<QString> prefix = std::nullopt,
                                   HandoffRunner::OutputHandler onOutput = {})
    {
        auto outcome = std::make_shared<Outcome>();
        const bool started =
            runner.run(sentence, QString("kitty"), bypass, prefix, std::nullopt,
                       std::move(onOutput), [outcome](const Result& result, double elapsed) {
                           outcome->result = result;
                           outcome->elapsed = elapsed;
                           // The thread can only be observed from inside the callback, so it is
                           // noted here and checked by the test later.
                           outcome->onMainThread = QThread::currentThread() == qApp->thread();
                           ++outcome->calls;
                       });
        // A non-fatal check, because googletest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(started);
        return outcome;
    }

    Result finish(const std::shared_ptr<Outcome>& outcome, int ms = 10000)
    {
        EXPECT_TRUE(testenv::waitFor([&] { return outcome->result.has_value(); }, ms));
        // Falls back to a failed result when the wait ran out, instead of reading an empty
        // optional. A test that expects failure still does not pass by this route, since the check
        // above has already failed.
        return outcome->result.value_or(Result::failed());
    }

    testenv::FakeAgentDesk desk;
};

TEST_F(HandoffRunnerTest, RunsTheAgentInItsWorkFolderWithTheNormalVector)
{
    // Both variables are put into the agent's surroundings on purpose: the recorded environment
    // further down must contain neither.
    desk.config.environment["PLEXO_SOCKET"] = "/tmp/plexo.sock";
    desk.config.environment["CLAUDECODE"] = "1";
    // A helper script the user changed is written afresh.
    testenv::writeFile(desk.config.workDir + "/bin/qv", "#!/bin/sh\necho mine\n");
    // Without write or execute permission, the file tests more than its content: the runner has to
    // replace it and also set the mode that is checked at the end.
    QFile(desk.config.workDir + "/bin/qv").setPermissions(QFileDevice::ReadOwner);
    // The final newline matters: the prompt must end with the entry itself, with the newline
    // trimmed off.
    testenv::writeFile(desk.config.workDir + "/notes.md", "도커 = Docker\n");

    HandoffRunner runner(desk.config);
    // The sentence starts with a dash, so an argument parser could take it for an option. That is
    // why the vector must end with "--" followed by the sentence.
    const auto outcome = start(runner, "-터미널 닫아 줘", false, desk.path("prefix"));
    // Already true when run() returns, before the test has waited for anything.
    EXPECT_TRUE(runner.running());
    EXPECT_EQ(finish(outcome), Result::ok("끝났어요"));
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_GT(outcome->elapsed, 0.0);
    EXPECT_FALSE(runner.running());

    const QJsonObject record = desk.recorded();
    EXPECT_EQ(record["cwd"].toString(), desk.config.workDir);
    const QStringList argv = record["argv"].toVariant().toStringList();
    // The exact total catches an argument that was added or lost anywhere in the vector, including
    // the parts not compared one by one below.
    ASSERT_EQ(argv.size(), 62);
    EXPECT_EQ(argv.mid(0, 3), QStringList({"-p", "--model", "opus"}));
    EXPECT_EQ(argv.mid(argv.size() - 2), QStringList({"--", "-터미널 닫아 줘"}));
    // If the option were absent, indexOf would give -1 and value(0) would be "-p", so the
    // comparison below fails without reading outside the list.
    const qsizetype config = argv.indexOf("--mcp-config");
    EXPECT_EQ(
        argv.value(config + 1),
        R"({"mcpServers":{"qv":{"args":["--handoff-mcp"],"command":"/opt/ombrix/bin/ombrix","timeout":90000}}})");
    const QString prompt = argv.value(argv.indexOf("--append-system-prompt") + 1);
    EXPECT_TRUE(prompt.contains("사용자의 지금 맨 앞 앱: kitty."));
    EXPECT_TRUE(prompt.endsWith(":\n도커 = Docker"));
    EXPECT_FALSE(prompt.contains("plexo CLI")); // no multiplexer on the path

    const QJsonObject env = record["env"].toObject();
    EXPECT_FALSE(env.contains("PLEXO_SOCKET"));
    EXPECT_FALSE(env.contains("CLAUDECODE"));
    // The order is part of the contract: a program in the prefix folder wins over one of the same
    // name in the work folder's bin, which in turn wins over the home and system folders.
    EXPECT_EQ(env["PATH"].toString(), desk.path("prefix") + ":" + desk.config.workDir + "/bin:" +
                                          desk.home() + "/.local/bin:/usr/local/bin:/usr/bin:/bin");

    EXPECT_EQ(testenv::readFile(desk.config.workDir + "/bin/qv"),
              "#!/bin/sh\nexec \"/opt/ombrix/bin/ombrix\" --handoff-tool \"$@\"\n");
    // Qt keeps one hex digit for each class of permissions. The mask 0x0777 keeps user, group and
    // others and drops the separate owner digit (0x7000), so 0x0755 reads like the octal mode 755.
    EXPECT_EQ(QFileInfo(desk.config.workDir + "/bin/qv").permissions() & 0x0777,
              QFileDevice::Permissions(0x0755));
}

TEST_F(HandoffRunnerTest, BypassRunsWithoutToolListsAndTheModelOfTheSettings)
{
    // The spaces around the name are deliberate: the agent must be given the trimmed "sonnet".
    DefaultsStore::standard().setValue(QLatin1String(Settings::handoffModel.name),
                                       QString(" sonnet "));
    HandoffRunner runner(desk.config);
    EXPECT_EQ(finish(start(runner, "커밋해 줘", true)), Result::ok("끝났어요"));
    const QStringList argv = desk.recorded()["argv"].toVariant().toStringList();
    // Fatal on purpose, since the lines below index the list directly and a shorter one would be
    // read out of range.
    ASSERT_EQ(argv.size(), 10);
    EXPECT_EQ(argv[2], "sonnet");
    EXPECT_EQ(argv[3], "--dangerously-skip-permissions");
    EXPECT_TRUE(argv[5].startsWith("이 요청은"));
    EXPECT_FALSE(argv.contains("--mcp-config"));
}

TEST_F(HandoffRunnerTest, AnswersThatAreNoAnswerFail)
{
    // Each case spoils one condition and leaves the exit status or the reply otherwise good: a
    // valid reply with status 1, status 0 with an error reply, and status 0 with output that
    // cannot be parsed.
    struct Case
    {
        const char* name;
        QString answer;
        QString status;
    } cases[] = {
        {"exit status 1", R"({"is_error":false,"result":"네"})", "1"},
        {"error reply", R"({"is_error":true,"result":"Not logged in"})", "0"},
        {"not JSON", "error: unknown option '--x'", "0"},
    };
    for (const Case& c : cases) {
        desk.config.environment["FAKE_AGENT_ANSWER"] = c.answer;
        desk.config.environment["FAKE_AGENT_STATUS"] = c.status;
        HandoffRunner runner(desk.config);
        EXPECT_EQ(finish(start(runner, "해 줘")), Result::failed()) << c.name;
    }
}

TEST_F(HandoffRunnerTest, ASecondHandOffIsRefusedWhileOneRuns)
{
    desk.config.environment["FAKE_AGENT_MODE"] = "hang";
    desk.config.environment["FAKE_AGENT_STARTED"] = desk.path("started");
    desk.config.agentLimit = 1500ms;
    desk.config.grace = 200ms;
    HandoffRunner runner(desk.config);
    const auto first = start(runner, "첫째");
    // Waiting for the marker file makes the second request meet an agent that is really up, not
    // just a run still being prepared.
    ASSERT_TRUE(testenv::waitFor([&] { return QFile::exists(desk.path("started")); }));
    int secondCalls = 0;
    EXPECT_FALSE(runner.run("둘째", std::nullopt, false, std::nullopt, std::nullopt, {},
                            [&](const Result&, double) { ++secondCalls; }));
    EXPECT_EQ(finish(first), Result::timedOut());

    desk.config.environment.remove("FAKE_AGENT_MODE");
    // Keeps events flowing for a moment after the result, so that a second completion for the
    // first run, or one for the refused run, would have arrived before the counts are checked.
    testenv::pumpFor(100);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(first->calls, 1);
}

// A run that outstays its limit ends as timed out even when it printed a valid answer, however
// it resists: waiting, ignoring the terminate request, or leaving a descendant on the pipe.
// The runner then takes the next hand-off.
TEST_F(HandoffRunnerTest, TheLimitEndsEveryKindOfHangingAgent)
{
    for (const char* mode : {"hang", "ignore-term", "holder"}) {
        // A desk for each mode, so files and settings of one kind of resistance do not reach the
        // next.
        testenv::FakeAgentDesk hanging;
        hanging.config.environment["FAKE_AGENT_MODE"] = mode;
        hanging.config.environment["FAKE_AGENT_ONCE"] = hanging.path("once");
        // Has to be in place before the first run: it confines the mode to that run, and the
        // second hand-off below relies on this.
        testenv::writeFile(hanging.path("once"), "");
        hanging.config.agentLimit = 500ms;
        // Limit and grace add up to 800 ms, which leaves the 5000 ms bound below ample room on a
        // slow machine.
        hanging.config.grace = 300ms;
        HandoffRunner runner(hanging.config);
        // Each delivery replaces the earlier one, so the check below looks at the latest output.
        QByteArray seen;
        QElapsedTimer clock;
        clock.start();
        const auto outcome = start(runner, "기다려", false, std::nullopt,
                                   [&](const QByteArray& out) { seen = out; });
        EXPECT_EQ(finish(outcome), Result::timedOut()) << mode;
        EXPECT_LT(clock.elapsed(), 5000) << mode;
        // Shows that the valid answer had already been delivered, so the timeout really took
        // precedence over it.
        EXPECT_TRUE(seen.contains("끝났어요")) << mode;

        // The resisting agent was the first run only: the next one answers.
        EXPECT_EQ(finish(start(runner, "다음")), Result::ok("끝났어요")) << mode;
    }
}

TEST_F(HandoffRunnerTest, AnAnswerOverTheOutputCapFails)
{
    desk.config.environment["FAKE_AGENT_MODE"] = "flood";
    // Twice the cap set on the next line: 2 MiB of output against 1 MiB allowed.
    desk.config.environment["FAKE_AGENT_FLOOD"] = QString::number(2 * 1024 * 1024);
    desk.config.outputCap = 1024 * 1024;
    HandoffRunner runner(desk.config);
    EXPECT_EQ(finish(start(runner, "많이")), Result::failed());

    desk.config.outputCap = 4 * 1024 * 1024;
    desk.config.environment["FAKE_AGENT_FLOOD"] = "1000";
    HandoffRunner roomy(desk.config);
    // The 1000 characters fit under the cap but are shortened for the result: 79 letters and one
    // ellipsis make 80 characters.
    EXPECT_EQ(finish(start(roomy, "조금")), Result::ok(QString(79, u'a') + QChar(0x2026)));
}

// Without the CLI at its fixed places the login shell is asked; its last non-empty line must
// be the path of an executable.
TEST_F(HandoffRunnerTest, LoginShellLookup)
{
    const QString shell = desk.path("shell");
    const QString count = desk.path("shell-count");
    // The first line of each script adds an "x" to the count file, so the number of lines there
    // tells how often the shell was started.
    auto writeShell = [&](const QByteArray& body) {
        testenv::writeFile(shell, "#!/bin/sh\necho x >> '" + count.toUtf8() + "'\n" + body);
        QFile(shell).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    };
    // An existing file without execute permission, to tell "is there" apart from "can be run".
    testenv::writeFile(desk.path("plain"), "#!/bin/sh\n");
    QFile(desk.path("plain")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A fixed place with nothing in it, so the search has to go on to the shell.
    desk.config.fixedPaths = {desk.path("nowhere/claude")};
    desk.config.loginShell = shell;

    // The first case has a greeting before the path and an empty line after it, and both are
    // skipped. The second prints the right path too early: a later non-empty line decides, even if
    // it is useless. The padded case shows that spaces are not trimmed from the path.
    struct Case
    {
        const char* name;
        QByteArray body;
        bool found;
    } cases[] = {
        {"last line is the CLI",
         "echo 'welcome'\necho\necho '" + desk.claudePath().toUtf8() + "'\necho\n", true},
        {"last line not a path", "echo '" + desk.claudePath().toUtf8() + "'\necho claude\n", false},
        {"not executable", "echo '" + desk.path("plain").toUtf8() + "'\n", false},
        {"nothing", "exit 1\n", false},
        {"padded path", "echo ' " + desk.claudePath().toUtf8() + "'\n", false},
    };
    for (const Case& c : cases) {
        writeShell(c.body);
        EXPECT_EQ(HandoffRunner::findClaude(desk.config).has_value(), c.found) << c.name;
    }
    // The shell is started with -lic and the one command.
    writeShell("printf '%s|' \"$@\" > '" + desk.path("shell-args").toUtf8() + "'\n");
    HandoffRunner::findClaude(desk.config);
    // The script puts a bar after each argument, so this text proves there were two, with the
    // whole command passed as one.
    EXPECT_EQ(testenv::readFile(desk.path("shell-args")), "-lic|command -v claude|");

    // Found through the shell, the path is kept: the next run does not ask again.
    writeShell("echo '" + desk.claudePath().toUtf8() + "'\n");
    // The lookups above have left their own lines in the count file. It starts anew here so that
    // one "x" after two runs means one question.
    QFile::remove(count);
    HandoffRunner runner(desk.config);
    EXPECT_EQ(finish(start(runner, "하나")), Result::ok("끝났어요"));
    EXPECT_EQ(finish(start(runner, "둘")), Result::ok("끝났어요"));
    EXPECT_EQ(testenv::readFile(count), "x\n");
}

TEST_F(HandoffRunnerTest, NoCliAnywhereIsNotFoundAndAHangingShellIsGivenUp)
{
    const QString shell = desk.path("shell");
    testenv::writeFile(shell, "#!/bin/sh\nsleep 60\n");
    QFile(shell).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    desk.config.fixedPaths = {};
    desk.config.loginShell = shell;
    // The script would sleep for 60 seconds; ending the wait is left to this limit, and the
    // 3-second bound below shows that it did.
    desk.config.shellLimit = 400ms;
    HandoffRunner runner(desk.config);
    const auto outcome = start(runner, "찾아 줘");
    EXPECT_EQ(finish(outcome), Result::notFound());
    EXPECT_GE(outcome->elapsed, 0.4); // the lookup counts
    EXPECT_LT(outcome->elapsed, 3.0);
}

// Quitting during a lookup that does not see the cancel (a login shell well within its
// limit) waits for the runner's thread at most the quit limit.
TEST_F(HandoffRunnerTest, QuittingWaitsForAStalledThreadAtMostTheQuitLimit)
{
    const QString shell = desk.path("shell");
    const QString pidFile = desk.path("shell.pid");
    // exec keeps the process id, so the number written to the file is that of the sleeping process
    // and the kill at the end reaches it.
    testenv::writeFile(shell, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    QFile(shell).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    desk.config.fixedPaths = {};
    desk.config.loginShell = shell;
    // Far longer than the test, so the shell's own limit cannot be what ends the wait; only the
    // quit limit of 500 ms can.
    desk.config.shellLimit = 20s;
    desk.config.quitLimit = 500ms;
    // Held by pointer so that destruction happens at a chosen moment and can be timed.
    auto runner = std::make_unique<HandoffRunner>(desk.config);
    const auto outcome = start(*runner, "찾아 줘");
    const auto shellPid = [&] { return testenv::readFile(pidFile).trimmed().toLongLong(); };
    // An empty or half-written file converts to 0. Accepting that would be harmful later, since
    // kill() with 0 signals the caller's whole process group.
    ASSERT_TRUE(testenv::waitFor([&] { return shellPid() > 1; }, 10000));
    QElapsedTimer clock;
    clock.start();
    runner.reset();
    EXPECT_LT(clock.elapsed(), 3000) << "quitting waited for the login shell";
    ::kill(pid_t(shellPid()), SIGKILL);
    // With the shell killed, the stalled thread can move on. Time is given for a stray completion
    // to show itself: none may be told once the runner is gone.
    testenv::pumpFor(300);
    EXPECT_EQ(outcome->calls, 0);
}

TEST_F(HandoffRunnerTest, TheMultiplexerOnThePathOffersItsEnabledMachines)
{
    // The fake answers the machine query with one enabled and one disabled entry. Only the first
    // may appear among the permitted commands.
    const QString plexo = desk.plexoFolder(
        QJsonObject{{"machine list --json",
                     QJsonObject{{"stdout", R"([{"label":"build-01","enabled":true,"target":"a"},)"
                                            R"({"label":"old","enabled":false,"target":"b"}])"},
                                 {"status", 0}}}});
    HandoffRunner runner(desk.config);
    EXPECT_EQ(finish(start(runner, "빌드 서버로", false, plexo)), Result::ok("끝났어요"));
    EXPECT_EQ(testenv::readFile(desk.path("plexo-calls.jsonl")),
              "[\"machine\", \"list\", \"--json\"]\n");
    const QStringList argv = desk.recorded()["argv"].toVariant().toStringList();
    EXPECT_TRUE(argv.contains("Bash(plexo --machine build-01 agent list:*)"));
    EXPECT_FALSE(argv.contains("Bash(plexo --machine old agent list:*)"));
    const QString prompt = argv.value(argv.indexOf("--append-system-prompt") + 1);
    EXPECT_TRUE(prompt.contains("- 원격 머신(build-01): "));

    // A machine list that hangs is given up; the multiplexer still counts.
    desk.config.environment["FAKE_PLEXO_HANG"] = "1";
    desk.config.machineListLimit = 300ms;
    HandoffRunner second(desk.config);
    EXPECT_EQ(finish(start(second, "다시", false, plexo)), Result::ok("끝났어요"));
    const QStringList again = desk.recorded()["argv"].toVariant().toStringList();
    // The same total as in a run without the multiplexer: the prompt mentions it, but no machine
    // adds arguments of its own.
    EXPECT_EQ(again.size(), 62);
    EXPECT_TRUE(again.value(again.indexOf("--append-system-prompt") + 1).contains("plexo CLI"));
}

TEST_F(HandoffRunnerTest, ACachedCliThatDisappearedFails)
{
    HandoffRunner runner(desk.config);
    EXPECT_EQ(finish(start(runner, "하나")), Result::ok("끝났어요"));
    QFile::remove(desk.claudePath());
    // Failed and not notFound: the second run starts from the path learned by the first and
    // reports that the start did not work.
    EXPECT_EQ(finish(start(runner, "둘")), Result::failed());
}

} // namespace
