#pragma once
// The real coding-agent CLI (the version scripts/setup pins) as its tests run it: in a home
// folder of its own, with a bare environment, as nobody when the tests run as root (the CLI
// refuses some options as root), bounded in time. OMBRIX_AGENT_CLI names another executable.
#include "app/handoff/ChildProcess.h"

#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

#include <unistd.h>

namespace testenv {

inline QString agentCli()
{
    return qEnvironmentVariable("OMBRIX_AGENT_CLI",
                                "/opt/ombrix-tools/agent-cli/node_modules/.bin/claude");
}

class AgentCliHome
{
public:
    // Whether the CLI is there and the home is ready; `why` says what is missing.
    bool ready(std::string& why)
    {
        if (!QFileInfo(agentCli()).isExecutable()) {
            why = "no agent CLI at " + agentCli().toStdString() + " (scripts/setup)";
            return false;
        }
        if (!m_home.isValid()) {
            why = "no temporary home";
            return false;
        }
        if (::geteuid() == 0 &&
            ::chown(QFile::encodeName(m_home.path()).constData(), 65534, 65534) != 0) {
            why = "cannot give the home to nobody";
            return false;
        }
        return true;
    }

    QString path() const { return m_home.path(); }

    // Runs the CLI with the arguments; answers its standard output.
    ChildRun run(const QStringList& arguments,
                 std::chrono::milliseconds limit = std::chrono::seconds(90)) const
    {
        QStringList command{"/usr/bin/env",       "-i",           "HOME=" + m_home.path(),
                            "PATH=/usr/bin:/bin", "LANG=C.UTF-8", agentCli()};
        command << arguments;
        ChildSpec spec;
        if (::geteuid() == 0) {
            spec.program = "/usr/sbin/runuser";
            spec.arguments = QStringList{"-u", "nobody", "--"} + command;
        } else {
            spec.program = command.takeFirst();
            spec.arguments = command;
        }
        spec.workingDirectory = m_home.path();
        spec.limit = limit;
        spec.grace = std::chrono::seconds(2);
        return runChild(spec);
    }

private:
    QTemporaryDir m_home;
};

} // namespace testenv

// Skips a test of the real CLI when it is missing, except under CI, where setup must have
// installed it.
#define OMBRIX_REQUIRE_AGENT_CLI(home)                                                             \
    do {                                                                                           \
        std::string why;                                                                           \
        if (!(home).ready(why)) {                                                                  \
            if (testenv::underCi())                                                                \
                FAIL() << why;                                                                     \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)
