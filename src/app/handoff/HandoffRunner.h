#pragma once
// Carries out hand-offs to the coding agent, one at a time: finds the agent's CLI, writes the
// helper script, asks the multiplexer for its machines, runs the CLI with the prompt and a
// time limit, and hands the answer back on the GUI thread. The work runs on the runner's own
// thread; run() and the completion belong to the GUI thread.
#include "core/handoff/Handoff.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HandoffRunner : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        enum class Kind {
            ok,       // the agent finished and answered
            notFound, // no agent CLI
            timedOut, // the run was ended at its limit
            failed,   // it did not start, or ended without a usable answer
        };
        Kind kind = Kind::failed;
        QString answer; // for ok

        static Result ok(QString answer) { return {Kind::ok, std::move(answer)}; }
        static Result notFound() { return {Kind::notFound, {}}; }
        static Result timedOut() { return {Kind::timedOut, {}}; }
        static Result failed() { return {Kind::failed, {}}; }
        bool operator==(const Result&) const = default;
        // "ok", "notFound", "timedOut", "failed"
        QString caseName() const;
    };

    // Where the runner looks and how long it waits. system() is this process's: its home
    // (resolved), environment, data folder, login shell and executable.
    struct Config
    {
        QString home;
        QMap<QString, QString> environment;
        QString workDir;        // the agent's current folder: <data home>/dev.ombrix.mac/handoff
        QString executable;     // this program, run by the helper script and the approval server
        QStringList fixedPaths; // where the CLI is looked for before the login shell
        QString loginShell;     // asked for "command -v claude" when none of them has it
        std::chrono::milliseconds agentLimit = std::chrono::seconds(Handoff::timeout);
        std::chrono::milliseconds grace = std::chrono::seconds(5);
        std::chrono::milliseconds machineListLimit = std::chrono::seconds(5);
        std::chrono::milliseconds shellLimit = std::chrono::seconds(10);
        qsizetype outputCap = 4 * 1024 * 1024;
        // How long destroying the runner (quitting) waits for its thread once the run is
        // cancelled: past the grace, so that an agent ignoring the request to end is killed
        // first. A thread that outstays it (a login shell or a machine listing within their
        // limits) is left to end with the process.
        std::chrono::milliseconds quitLimit = std::chrono::seconds(6);

        static Config system();
    };

    using Completion = std::function<void(const Result& result, double elapsedSeconds)>;
    // Called on the runner's thread with the agent's raw output, just before it is read.
    using OutputHandler = std::function<void(const QByteArray& output)>;

    explicit HandoffRunner(Config config = Config::system(), QObject* parent = nullptr);
    // Ends a run still under way (terminate, grace, kill) and waits for its thread, at most
    // the quit limit.
    ~HandoffRunner() override;

    // Starts a hand-off; false, and nothing else, while one of this runner is under way.
    bool run(const QString& sentence, const std::optional<QString>& frontApp, bool bypass,
             const std::optional<QString>& pathPrefix, const std::optional<QString>& testAnswer,
             OutputHandler onOutput, Completion completion);
    bool running() const { return m_running; }

    // The agent CLI: the fixed paths, then the login shell (bounded by shellLimit; a shell
    // that outstays it counts as not found). Blocks: call it off the GUI thread. Setting
    // `cancel` ends the shell's group at once (not found).
    static std::optional<QString> findClaude(const Config& config,
                                             const std::shared_ptr<std::atomic_bool>& cancel = {});

    // The --test-handoff mode: prints the configuration, the denials, the result and the
    // time; exit status 0 only for an ok result. frontApp answers the name of the application
    // in front (none without a desktop). Interrupted (SIGINT, SIGTERM, SIGHUP), it ends the
    // agent's group before it exits with status 1.
    static int test(int& argc, char** argv, const QString& sentence, bool bypass,
                    const std::function<std::optional<QString>()>& frontApp);

private:
    struct Job
    {
        QString sentence;
        std::optional<QString> frontApp;
        bool bypass = false;
        std::optional<QString> pathPrefix;
        std::optional<QString> testAnswer;
        QString model;
        std::optional<QString> allowedTools;
        OutputHandler onOutput;
    };
    static Result execute(const Config& config, const Job& job, const QString& claude,
                          const std::shared_ptr<std::atomic_bool>& cancel);
    static std::optional<QString> writeQV(const Config& config);
    static QStringList machineLabels(const Config& config, const QString& plexo,
                                     const QMap<QString, QString>& env,
                                     const std::shared_ptr<std::atomic_bool>& cancel);

    const Config m_config;
    bool m_running = false;
    std::optional<QString> m_claudePath;
    QThread* m_thread; // never destroyed while it runs: left behind past the quit limit
    QObject* m_worker; // lives on m_thread
    std::shared_ptr<std::atomic_bool> m_cancel = std::make_shared<std::atomic_bool>(false);
};
