#include "app/handoff/ChildProcess.h"

#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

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
    QTemporaryDir dir;
    QFile script(dir.filePath("not-executable"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho ran\n");
    script.close();
    for (const QString& program : {QString("/nonexistent/claude"), dir.path(), script.fileName()}) {
        ChildSpec spec;
        spec.program = program;
        const ChildRun run = runChild(spec);
        EXPECT_FALSE(run.started) << program.toStdString();
        EXPECT_FALSE(run.startError.isEmpty()) << program.toStdString();
    }

    // Cancelled before the start: nothing runs.
    ChildSpec spec = shell("echo ran");
    spec.cancel = std::make_shared<std::atomic_bool>(true);
    const ChildRun run = runChild(spec);
    EXPECT_FALSE(run.started);
    EXPECT_TRUE(run.output.isEmpty());
}

// The fields of /proc/<pid>/stat after the command's name: state, parent, group, session and
// controlling terminal.
QStringList statFields(const QByteArray& stat)
{
    return QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2)).split(' ');
}

bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.open(QIODevice::ReadOnly) || statFields(stat.readAll()).value(0) == "Z";
}

// The running processes of a process group.
QList<qint64> groupMembers(qint64 group)
{
    QList<qint64> members;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat("/proc/" + entry + "/stat");
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QStringList fields = statFields(stat.readAll());
        if (fields.value(2).toLongLong() == group && fields.value(0) != "Z")
            members << pid;
    }
    return members;
}

// A program started from a terminal must not share its session: a login shell would stop on
// SIGTTIN there, and a password prompt would wait on it until the limit.
TEST(ChildProcess, RunsInASessionOfItsOwnWithoutATerminal)
{
    const ChildRun run = runChild(shell("echo $$; cat /proc/$$/stat; ( : </dev/tty ) 2>/dev/null"
                                        " && echo tty || echo no-tty"));
    ASSERT_TRUE(run.started);
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << run.output.toStdString();
    const QStringList fields = statFields(lines[1]);
    EXPECT_EQ(fields.value(2), lines[0]); // leads its group
    EXPECT_EQ(fields.value(3), lines[0]); // and its session
    EXPECT_EQ(fields.value(4), "0");      // with no controlling terminal
    EXPECT_EQ(lines[2], "no-tty");
}

// What a run leaves in its group: a run ended at its limit takes it along, however deaf to
// the request to terminate; a run that ended by itself leaves it be.
TEST(ChildProcess, LeftoversOfTheGroupEndWithARunEndedAtItsLimit)
{
    // The descendant ignores SIGTERM and lets go of the pipe; its parent dies at the limit.
    const char* script = "(trap '' TERM; exec sleep 30) >/dev/null 2>&1 & echo $!; exec sleep 30";
    const ChildRun limited = runChild(shell(script, 300ms));
    EXPECT_TRUE(limited.timedOut);
    const qint64 deaf = limited.output.trimmed().toLongLong();
    ASSERT_GT(deaf, 0);
    EXPECT_TRUE(testenv::waitFor([&] { return ended(deaf); }, 3000));
    ::kill(pid_t(deaf), SIGKILL);

    const ChildRun done = runChild(shell("sleep 30 >/dev/null 2>&1 & echo $$ $!"));
    EXPECT_FALSE(done.timedOut);
    const QList<QByteArray> pids = done.output.trimmed().split(' ');
    ASSERT_EQ(pids.size(), 2);
    const qint64 group = pids[0].toLongLong(), left = pids[1].toLongLong();
    // Once the watcher has gone, only the descendant is left in the group, still running.
    EXPECT_TRUE(testenv::waitFor([&] { return groupMembers(group) == QList<qint64>{left}; }, 3000));
    EXPECT_FALSE(ended(left));
    ::kill(pid_t(left), SIGKILL);
}

} // namespace
