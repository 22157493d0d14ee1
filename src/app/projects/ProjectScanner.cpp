/*
 * Scans a project folder on a thread pool and brings ranked vocabulary terms back to the GUI
 * thread. start() has git list the files, counts the words of the stored prompts, runs the scan
 * with both and posts the terms to show together with a pool of candidates; startAgent() can then
 * hand that pool to the coding agent. Both share one cancel flag, tested before a result is posted
 * and again when it arrives. The flag is not cleared once set, so a scan after a cancel needs a
 * new scanner. The helpers that start programs block their thread until the child ends.
 */
#include "app/projects/ProjectScanner.h"

#include "app/handoff/HandoffRunner.h"
#include "app/projects/GitCommand.h"
#include "core/common/HomeFolder.h"
#include "core/vocab/ClaudeHistory.h"
#include "core/vocab/ProjectConversation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThreadPool>

namespace {

// git's listing of a very large work tree is tens of megabytes; more is not a listing.
constexpr qint64 maxOutputBytes = 256 * 1024 * 1024;

// Hands `work` to the GUI thread, where it runs while `context` lives. The context is
// looked at only there: on this thread it may be destroyed between a look and the post.
template <typename F> void onGui(const QPointer<QObject>& context, F work)
{
    // Queued even when the caller is on the GUI thread, so `work` runs from the event loop and not
    // inside this call. The QPointer turns null when the context dies first, and `work` is then
    // dropped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context, work = std::move(work)]() mutable {
            if (context)
                work();
        },
        Qt::QueuedConnection);
}

} // namespace

ProjectScanner::Config ProjectScanner::Config::system()
{
    Config config;
    config.home = HomeFolder::resolved();
    // Stored, not called: the lookup happens in runAgent(), on a pool thread.
    config.findAgent = [] { return HandoffRunner::findClaude(HandoffRunner::Config::system()); };
    return config;
}

std::shared_ptr<ProjectScanner> ProjectScanner::create(Config config)
{
    // std::make_shared cannot reach the private constructor, hence the plain new. A shared_ptr
    // must own the scanner, because start() and startAgent() call shared_from_this(), which throws
    // without one.
    return std::shared_ptr<ProjectScanner>(new ProjectScanner(std::move(config)));
}

ProjectScanner::ProjectScanner(Config config)
    : m_config(std::move(config))
{}

QThreadPool& ProjectScanner::pool() const
{
    return m_config.pool ? *m_config.pool : *QThreadPool::globalInstance();
}

void ProjectScanner::cancel()
{
    // The agent's run watches the flag and ends the process itself, started or about to be.
    m_cancelled->store(true);
}

bool ProjectScanner::isCancelled() const
{
    return m_cancelled->load();
}

void ProjectScanner::start(const QString& folder, const QList<UserVocabEntry>& excluding,
                           const QSet<QString>& hidden, QObject* context, Progress progress,
                           Done done)
{
    QPointer<QObject> guard(context);
    // The job's copy keeps the scanner alive, and with it the config that `config` below refers
    // to.
    auto self = shared_from_this();
    this->pool().start([self, folder, excluding, hidden, guard, progress, done] {
        const Config& config = self->m_config;
        // Nullopt, not an empty list, stands for a git that gave no answer.
        const std::optional<QStringList> listed = gitFiles(folder, config, self->m_cancelled);
        // Read first: the terms the prompts use are kept whatever their code score.
        const QHash<QString, qint64> words = conversationWords(folder, config);
        QSet<QString> prompted;
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            // The count is of prompts, so repeats within one prompt add nothing. With a minimum of
            // two, {"shader": 2, "fix": 1} puts just "shader" in the set.
            if (it.value() >= ProjectConversation::minPrompts)
                prompted.insert(it.key());
        }
        // Without a common-word test no word counts as common. The probe lets the scan notice a
        // cancel midway; whatever it returns then is discarded by the test below.
        const ProjectScanResult result = ProjectScan::scan(
            folder, listed, excluding, hidden,
            config.isCommon ? config.isCommon : [](const QString&) { return false; }, config.limits,
            [&self] { return self->isCancelled(); },
            [&self, guard, progress](qint64 count) {
                // A cancelled scan's thread may outlive the application (left behind when
                // quitting): it posts nothing any more.
                if (progress && !self->isCancelled())
                    onGui(guard, [progress, count] { progress(count); });
            },
            codeTerms, {}, prompted);
        if (self->isCancelled())
            return; // nothing would be delivered: spare the ranking
        // Without a ranking, the first maxTerms of the scan's own order are shown and codeOnly is
        // set. The agent's pool is built from the full list, before that cut.
        const std::optional<QList<ProjectTerm>> ranked =
            ProjectConversation::rank(result.terms, words, ProjectScan::maxTerms);
        ProjectScanResult shown = result;
        shown.terms = ranked ? *ranked : result.terms.mid(0, ProjectScan::maxTerms);
        const QList<ProjectTerm> pool =
            ProjectVocabAgent::pool(ranked.value_or(QList<ProjectTerm>{}), result.terms);
        const bool codeOnly = !ranked.has_value();
        if (self->isCancelled())
            return;
        // Tested again on arrival, since cancel() may be called while the post waits in the queue.
        onGui(guard, [self, done, shown, codeOnly, pool] {
            if (!self->isCancelled() && done)
                done(shown, codeOnly, pool);
        });
    });
}

void ProjectScanner::startAgent(const QString& folder, const QList<ProjectTerm>& pool,
                                QObject* context, AgentDone done)
{
    QPointer<QObject> guard(context);
    auto self = shared_from_this();
    // `this->` is needed here: the parameter `pool` hides the member function of that name.
    this->pool().start([self, folder, pool, guard, done] {
        std::optional<QList<ProjectVocabAgent::Suggestion>> picks;
        // An empty pool costs no agent run, yet `done` is still called, with nullopt, so a caller
        // waiting for the agent can move on.
        if (!pool.isEmpty())
            picks = self->runAgent(folder, pool);
        if (self->isCancelled())
            return;
        onGui(guard, [self, done, picks] {
            if (!self->isCancelled() && done)
                done(picks);
        });
    });
}

std::optional<QList<ProjectVocabAgent::Suggestion>>
ProjectScanner::runAgent(const QString& folder, const QList<ProjectTerm>& pool)
{
    if (isCancelled() || !m_config.findAgent)
        return std::nullopt;
    const std::optional<QString> cli = m_config.findAgent();
    if (!cli)
        return std::nullopt;
    QMap<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        env.insert(key, system.value(key));
    const QString inherited = env.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    // The CLI's own folder goes first, so programs installed beside it are found even under a
    // short PATH. A CLI at /opt/agent/bin/cli with no PATH inherited gives
    // "/opt/agent/bin:/usr/bin:/bin".
    env.insert(QStringLiteral("PATH"), QFileInfo(*cli).absolutePath() + u':' + inherited);
    // run() looks at the flag before the start and all along, so a cancel between here and
    // the start still ends the process.
    const ChildRun ran = run(*cli, ProjectVocabAgent::arguments(pool, m_config.agentModel),
                             m_config.agentLimit, m_config.grace, m_cancelled, folder, env);
    if (!ran.started || ran.signalled || ran.timedOut || ran.overflowed)
        return std::nullopt;
    // The exit status is left for parse() to judge, unlike in output(), where any status but 0
    // means no result.
    return ProjectVocabAgent::parse(ran.output, ran.exitStatus);
}

ChildRun ProjectScanner::run(const QString& program, const QStringList& arguments,
                             std::chrono::milliseconds limit, std::chrono::milliseconds grace,
                             const std::shared_ptr<std::atomic_bool>& cancel,
                             const QString& workingDirectory,
                             const std::optional<QMap<QString, QString>>& environment)
{
    if (cancel && cancel->load())
        return {};
    ChildSpec spec;
    spec.program = program;
    spec.arguments = arguments;
    spec.environment = environment;
    spec.workingDirectory = workingDirectory;
    spec.limit = limit;
    spec.grace = grace;
    // A run that passes the cap is marked as overflowed and treated as failed, because a cut-off
    // listing would otherwise pass for a complete one.
    spec.outputCap = maxOutputBytes;
    spec.cancel = cancel;
    return runChild(spec);
}

std::optional<QByteArray> ProjectScanner::output(const ChildRun& run)
{
    if (run.started && !run.signalled && !run.timedOut && !run.overflowed && run.exitStatus == 0)
        return run.output;
    return std::nullopt;
}

QString ProjectScanner::repoRoot(const QString& folder, const Config& config)
{
    // Resolved like git's own answer, so that every root the folder rules see is resolved.
    const QString cleaned = QDir::cleanPath(folder);
    if (!QFileInfo(config.git).isExecutable())
        return HomeFolder::resolved(cleaned);
    // No cancel flag is passed, so only the limit ends a slow git: with the defaults, 5 s and then
    // up to 2 s of grace.
    const auto out = output(run(config.git,
                                GitCommand::arguments(folder, {QStringLiteral("rev-parse"),
                                                               QStringLiteral("--show-toplevel")}),
                                config.gitLimit, config.grace, {}, {}, GitCommand::environment()));
    if (!out)
        return HomeFolder::resolved(cleaned);
    // git ends its answer with a newline: "/home/u/app\n" becomes "/home/u/app". An answer that is
    // not an absolute path is not taken as a root.
    const QString top = QString::fromUtf8(*out).trimmed();
    return top.startsWith(u'/') ? top : HomeFolder::resolved(cleaned);
}

std::optional<QStringList> ProjectScanner::gitFiles(const QString& folder, const Config& config,
                                                    const std::shared_ptr<std::atomic_bool>& cancel)
{
    if (!QFileInfo(config.git).isExecutable())
        return std::nullopt;
    // With -z git ends each name with a NUL and does not quote it, so names with spaces, newlines
    // or non-ASCII letters arrive as they are on disk.
    const auto out = output(
        run(config.git,
            GitCommand::arguments(folder, {QStringLiteral("ls-files"), QStringLiteral("-z"),
                                           QStringLiteral("--cached"), QStringLiteral("--others"),
                                           QStringLiteral("--exclude-standard")}),
            config.gitLimit, config.grace, cancel, {}, GitCommand::environment()));
    if (!out)
        return std::nullopt;
    // "a.cpp\0b.h\0" splits into two names and an empty tail, which is skipped. Empty output gives
    // an empty list, not nullopt: git did answer.
    return QString::fromUtf8(*out).split(QChar(u'\0'), Qt::SkipEmptyParts);
}

QHash<QString, qint64> ProjectScanner::conversationWords(const QString& folder,
                                                         const Config& config)
{
    // A history that cannot be opened is no error: it counts as no words, and the scan goes on.
    QFile file(ClaudeHistory::filePath(config.home));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Cleaned so that "/home/u/app/" and "/home/u/app" select the same prompts.
    const QStringList prompts =
        ClaudeHistory::readPrompts(file, QDir::cleanPath(folder), QDateTime::currentDateTimeUtc());
    return ClaudeHistory::wordCounts(prompts);
}
