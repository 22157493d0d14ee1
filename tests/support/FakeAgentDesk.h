#pragma once
// A home folder for hand-off tests: the fake coding-agent CLI installed as
// ~/.local/bin/claude, the fake multiplexer ready to put on the search path, and a runner
// configuration that looks only there. The fakes are tests/support/handoff-peers/.
#include "TestFiles.h"
#include "app/handoff/HandoffRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace testenv {

inline QString handoffPeer(const char* name)
{
    return QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/handoff-peers/") + QLatin1String(name);
}

class FakeAgentDesk
{
public:
    FakeAgentDesk()
    {
        QDir().mkpath(home() + "/.local/bin");
        QFile::link(handoffPeer("fake-agent"), claudePath());
        config.home = home();
        config.environment = {
            {"PATH", "/usr/bin:/bin"},
            {"HOME", home()},
            {"LANG", "C.UTF-8"},
            {"FAKE_AGENT_RECORD", record()},
        };
        config.workDir = m_dir.path() + "/data/dev.ombrix.mac/handoff";
        config.executable = QStringLiteral("/opt/ombrix/bin/ombrix");
        config.fixedPaths = {claudePath()};
        config.loginShell = QStringLiteral("/bin/false");
    }

    QString home() const { return m_dir.path() + "/home"; }
    QString claudePath() const { return home() + "/.local/bin/claude"; }
    QString record() const { return m_dir.path() + "/agent-record.json"; }
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    // A folder holding the fake multiplexer as "plexo", answering from these fixtures
    // ("machine list --json" -> {"stdout": ..., "status": ...}).
    QString plexoFolder(const QJsonObject& fixtures)
    {
        const QString folder = path("plexo-bin");
        QDir().mkpath(folder);
        QFile::link(handoffPeer("fake-plexo"), folder + "/plexo");
        writeFile(path("plexo.json"), QJsonDocument(fixtures).toJson());
        config.environment["FAKE_PLEXO_FIXTURES"] = path("plexo.json");
        config.environment["FAKE_PLEXO_RECORD"] = path("plexo-calls.jsonl");
        return folder;
    }

    // What the fake agent recorded of its last start.
    QJsonObject recorded() const { return QJsonDocument::fromJson(readFile(record())).object(); }

    HandoffRunner::Config config;

private:
    QTemporaryDir m_dir;
};

} // namespace testenv
