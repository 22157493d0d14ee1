#pragma once
// One scan of a project folder for the import flow: the folder's files listed by git, read
// by the vocabulary engine's scan within its budgets, ranked by the user's coding-agent
// prompt history, and, when asked, one run of the coding agent to pick the best of the
// candidates. Every step runs on the global thread pool; progress and results come back on
// the GUI thread through the given context object, and none after cancel().
//
// Every outside program runs with a time limit (git 5 s, the agent 30 s), is asked to end
// at its limit and killed after a grace period. A scanner keeps itself alive while its work
// runs, even after its owner let go of it.
#include "app/handoff/ChildProcess.h"
#include "core/protocol/SessionTypes.h"
#include "core/vocab/ProjectScan.h"
#include "core/vocab/ProjectTerm.h"
#include "core/vocab/ProjectVocabAgent.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ProjectScanner : public std::enable_shared_from_this<ProjectScanner>
{
public:
    struct Config
    {
        // Debian's git; the scan walks the folder when it is not executable.
        QString git = QStringLiteral("/usr/bin/git");
        // The user's home (resolved), whose ".claude/history.jsonl" holds the prompt history.
        QString home;
        // The coding agent's CLI, looked up on a pool thread (the hand-off's finder); none:
        // the agent step gives nothing.
        std::function<std::optional<QString>()> findAgent;
        // The common-word test; called on pool threads, so it must be safe there.
        std::function<bool(const QString&)> isCommon;
        ProjectScanLimits limits;
        std::chrono::milliseconds gitLimit{5000};
        std::chrono::milliseconds agentLimit{30000};
        std::chrono::milliseconds grace{2000}; // from terminate to kill
        QString agentModel = QStringLiteral("haiku");
        // Where the work runs; null: the global pool.
        QThreadPool* pool = nullptr;

        // This process's home and the hand-off's agent finder; no common-word test.
        static Config system();
    };

    using Progress = std::function<void(qint64 filesRead)>;
    using Done = std::function<void(const ProjectScanResult& result, bool codeOnly,
                                    const QList<ProjectTerm>& pool)>;
    using AgentDone =
        std::function<void(const std::optional<QList<ProjectVocabAgent::Suggestion>>& picks)>;

    // The scan's terms kept by code score (beside every term two or more of the project's
    // prompts use, which the prompt ranking may lift): the agent's pool, the largest of what
    // takes them, holds at most this many, and the sheet shows fewer.
    static constexpr qsizetype codeTerms = ProjectVocabAgent::maxCandidates;
    static_assert(codeTerms >= ProjectScan::maxTerms);

    static std::shared_ptr<ProjectScanner> create(Config config);

    // Starts the scan. `progress` and `done` run on the GUI thread while `context` lives.
    void start(const QString& folder, const QList<UserVocabEntry>& excluding,
               const QSet<QString>& hidden, QObject* context, Progress progress, Done done);
    // Runs the agent once over the pool; `done` as for start().
    void startAgent(const QString& folder, const QList<ProjectTerm>& pool, QObject* context,
                    AgentDone done);
    // Abandons the scan: no result arrives any more (a progress report already on its way
    // may), no agent starts, and a running one is ended.
    void cancel();
    bool isCancelled() const;

    // Runs a program to its end (ChildProcess's runChild: an argument vector, its own process
    // group, standard input and error on the null device), in `workingDirectory` when given.
    // At `limit` (0: none), or as soon as `cancel` is set, it is asked to end, and killed
    // after `grace`; a run cancelled before it starts never starts. Blocks: never on the GUI
    // thread.
    static ChildRun run(const QString& program, const QStringList& arguments,
                        std::chrono::milliseconds limit, std::chrono::milliseconds grace,
                        const std::shared_ptr<std::atomic_bool>& cancel = {},
                        const QString& workingDirectory = {},
                        const std::optional<QMap<QString, QString>>& environment = std::nullopt);
    // The standard output of a run that exited with status 0, else none.
    static std::optional<QByteArray> output(const ChildRun& run);

    // The folder's git top-level folder, else the folder's resolved path (no git, not a work
    // tree, git slower than its limit), its cleaned path when it does not exist. Resolved as
    // git's answer is, so a folder is never compared with the home folder through a link.
    // Blocks.
    static QString repoRoot(const QString& folder, const Config& config);
    // The files git lists for the folder (tracked and untracked, ignored ones left out), or
    // none when git is missing, fails or outstays its limit. Blocks.
    static std::optional<QStringList>
    gitFiles(const QString& folder, const Config& config,
             const std::shared_ptr<std::atomic_bool>& cancel = {});
    // Per lower-cased word, the number of this project's prompts holding it. Blocks.
    static QHash<QString, qint64> conversationWords(const QString& folder, const Config& config);

private:
    explicit ProjectScanner(Config config);
    QThreadPool& pool() const;
    std::optional<QList<ProjectVocabAgent::Suggestion>> runAgent(const QString& folder,
                                                                 const QList<ProjectTerm>& pool);

    const Config m_config;
    // Read by the scan's probe, the agent's run and both deliveries; set once by cancel().
    const std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};
