#include "app/handoff/ChildProcess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

ChildSpec shell(const QString& script, std::chrono::milliseconds limit = 0ms)
{
    ChildSpec spec;
    spec.program = "/bin/sh";
    spec.arguments = {"-c", script};
    spec.limit = limit;
    spec.grace = 200ms;
    return spec;
}

TEST(ChildProcess, RunsInItsFolderWithItsEnvironmentAndNoInput)
{
    QTemporaryDir dir;
    ChildSpec spec = shell("pwd; echo \"$X\"; cat; echo err >&2; exit 3");
    spec.environment = QMap<QString, QString>{{"X", "y z"}, {"PATH", "/usr/bin:/bin"}};
    spec.workingDirectory = dir.path();
    const ChildRun run = runChild(spec);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.output, (dir.path() + "\ny z\n").toUtf8()); // stdin empty, stderr elsewhere
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_FALSE(run.signalled);
    EXPECT_FALSE(run.timedOut);
}

TEST(ChildProcess, EndingsTable)
{
    struct Case
    {
        const char* name;
        ChildSpec spec;
        bool timedOut;
        bool signalled;
    } cases[] = {
        {"closes its output and stays", shell("exec >&-; sleep 30", 300ms), true, true},
        {"a background child keeps the pipe", shell("sleep 30 & echo hi", 300ms), true, false},
        {"ended by a signal", shell("kill -9 $$"), false, true},
        {"done in time", shell("echo fine", 5000ms), false, false},
    };
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const ChildRun run = runChild(c.spec);
        EXPECT_TRUE(run.started) << c.name;
        EXPECT_EQ(run.timedOut, c.timedOut) << c.name;
        EXPECT_EQ(run.signalled, c.signalled) << c.name;
        EXPECT_LT(clock.elapsed(), 3000) << c.name;
    }
}

TEST(ChildProcess, OutputOverTheCapKillsTheRun)
{
    ChildSpec spec = shell("head -c 300000 /dev/zero; sleep 30");
    spec.outputCap = 100000;
    const ChildRun run = runChild(spec);
    EXPECT_TRUE(run.overflowed);
    EXPECT_LE(run.output.size(), 100000);
}

TEST(ChildProcess, AProgramThatCannotStart)
{
    ChildSpec spec;
    spec.program = "/nonexistent/claude";
    const ChildRun run = runChild(spec);
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(run.startError.isEmpty());
}

} // namespace
