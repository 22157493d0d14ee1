/*
 * Takes one sentence through the coding agent on a worker thread and hands the result back to the
 * application's thread. The caller's side fixes the job and copies the configuration; the worker
 * finds the agent program, prepares its environment, tool list and prompt, and runs it as a child
 * process. The result is posted to the application object, where the path found is remembered and
 * the next run is admitted. A shared atomic flag, set when the runner is destroyed, cuts lookups
 * and child processes short. The terminal test mode drives the same path and turns the result into
 * an exit status.
 */
#include "app/handoff/HandoffRunner.h"

#include "app/handoff/ChildProcess.h"
#include "app/handoff/Executable.h"
#include "app/shell/QuitOnSignals.h"
#include "app/shell/StringsBundle.h"
#include "core/common/HomeFolder.h"
#include "core/common/JsonFields.h"
#include "core/common/JsonWriter.h"
#include "core/common/Log.h"
#include "core/handoff/HandoffInvocation.h"
#include "core/handoff/HandoffPrompt.h"
#include "core/settings/Settings.h"
#include "core/text/Graphemes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>

namespace {

bool isExecutableFile(const QString& path)
{
    // Directories usually carry the execute bit too, so isExecutable() alone would accept a folder
    // named like the program.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void printLine(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    // Standard output is buffered in blocks when it goes to a pipe; the flush lets each line
    // through at once.
    std::fflush(stdout);
}

} // namespace

QString HandoffRunner::Result::caseName() const
{
    // There is no default label, so the compiler can warn when a new kind is left out.
    switch (kind) {
    case Kind::ok:
        return QStringLiteral("ok");
    case Kind::notFound:
        return QStringLiteral("notFound");
    case Kind::timedOut:
        return QStringLiteral("timedOut");
    case Kind::failed:
        return QStringLiteral("failed");
    }
    return {};
}

HandoffRunner::Config HandoffRunner::Config::system()
{
    Config config;
    config.home = HomeFolder::resolved();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        config.environment.insert(key, env.value(key));
    QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative value counts as unset, as the XDG base directory rules ask: "data" gives
    // <home>/.local/share, "/srv/data" is kept.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = config.home + QStringLiteral("/.local/share");
    config.workDir = dataHome + QStringLiteral("/dev.ombrix.mac/handoff");
    config.executable = Executable::own();
    config.fixedPaths = {config.home + QStringLiteral("/.local/bin/claude"),
                         QStringLiteral("/usr/local/bin/claude"),
                         QStringLiteral("/usr/bin/claude")};
    config.loginShell = env.value(QStringLiteral("SHELL"));
    if (config.loginShell.isEmpty())
        config.loginShell = QStringLiteral("/bin/sh");
    return config;
}

// Neither object gets a parent: one with a parent cannot be moved to another thread, and the
// destructor may have to leave the thread running.
HandoffRunner::HandoffRunner(Config config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_thread(new QThread)
    , m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("dev.ombrix.mac.handoff"));
    m_worker->moveToThread(m_thread);
    // The worker lives in the thread, so it is deleted there; Qt still handles deferred deletions
    // after the event loop has stopped.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

HandoffRunner::~HandoffRunner()
{
    // Set before quit(), which only ends the event loop once the job in hand has returned; the
    // flag is what makes that job return early.
    m_cancel->store(true);
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(m_config.quitLimit))) {
        // Destroying a QThread that still runs aborts the process, so it is deleted only after
        // wait() has seen it end.
        delete m_thread;
        return;
    }
    // A lookup or a run that does not see the cancel (a login shell within its limit, a
    // child within its grace): quitting does not wait for it. Its result is never posted.
    qCWarning(logHandoff) << "끝나지 않은 핸드오프 스레드를 두고 끝냅니다";
}

bool HandoffRunner::run(const QString& sentence, const std::optional<QString>& frontApp,
                        bool bypass, const std::optional<QString>& pathPrefix,
                        const std::optional<QString>& testAnswer, OutputHandler onOutput,
                        Completion completion)
{
    // One job at a time. A refused call never reaches onOutput or completion, so the caller has
    // only this false to go by.
    if (m_running)
        return false;
    m_running = true;
    // The model and the allowed tools are read now, on the calling thread; a setting changed
    // during the run counts from the next one.
    Job job{sentence,
            frontApp,
            bypass,
            pathPrefix,
            testAnswer,
            Settings::handoffModel.get(),
            Settings::handoffAllowedTools.get(),
            std::move(onOutput)};
    const std::optional<QString> cached = m_claudePath;
    // The runner may be destroyed before the result is delivered; the pointer then reads null and
    // the result is dropped. The worker uses only the copies taken here, not the runner's members.
    QPointer<HandoffRunner> self(this);
    const Config config = m_config;
    const auto cancel = m_cancel;
    QMetaObject::invokeMethod(
        m_worker,
        [self, config, job = std::move(job), cached, cancel,
         completion = std::move(completion)]() mutable {
            // Started before the lookup, so the elapsed time given to completion includes a slow
            // login shell as well as the agent.
            QElapsedTimer clock;
            clock.start();
            const std::optional<QString> claude = cached ? cached : findClaude(config, cancel);
            // Quitting during the lookup: the agent is not started only to be ended.
            const Result result = cancel->load() ? Result::failed()
                                  : claude       ? execute(config, job, *claude, cancel)
                                                 : Result::notFound();
            const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            // Cancelled: the runner is gone or going, and this thread may have been left
            // behind. Otherwise the runner is looked at on the GUI thread only.
            if (cancel->load())
                return;
            // The application object is the receiver because the worker must not touch the runner,
            // not even to post to it. It also brings the lambda to the thread on which the runner
            // is used.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, claude, result, elapsed, completion = std::move(completion)] {
                    if (!self)
                        return;
                    // Remembered even when the run itself failed, so the next run skips the
                    // lookup. When nothing was found the cache stays empty and the next run looks
                    // again.
                    if (claude)
                        self->m_claudePath = claude;
                    // Cleared before completion is called, so completion may start the next run
                    // itself. Nothing touches the runner after that call.
                    self->m_running = false;
                    if (completion)
                        completion(result, elapsed);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return true;
}

std::optional<QString> HandoffRunner::findClaude(const Config& config,
                                                 const std::shared_ptr<std::atomic_bool>& cancel)
{
    // The fixed paths cost only a file check each, so they are tried before a shell is started.
    for (const QString& path : config.fixedPaths) {
        if (isExecutableFile(path))
            return path;
    }
    ChildSpec shell;
    shell.program = config.loginShell;
    // Login and interactive together make the shell read its profile as well as its interactive
    // startup file; a PATH entry may be set in either.
    shell.arguments = {QStringLiteral("-lic"), QStringLiteral("command -v claude")};
    shell.environment = config.environment;
    shell.limit = config.shellLimit;
    // A lookup has nothing to save: at its limit or a cancel it ends at once, so quitting
    // is not held up by it.
    shell.grace = std::chrono::milliseconds(0);
    shell.cancel = cancel;
    const ChildRun run = runChild(shell);
    // Looked at before the run's own flags: a cancel ends the child as if its limit had passed and
    // would otherwise be logged as a shell that took too long.
    if (cancel && cancel->load())
        return std::nullopt;
    if (!run.started) {
        qCWarning(logHandoff) << "로그인 셸을 시작하지 못했습니다:" << run.startError;
        return std::nullopt;
    }
    if (run.timedOut || run.overflowed) {
        qCWarning(logHandoff) << "로그인 셸이 제때 끝나지 않아 코딩 에이전트를 찾지 못했습니다";
        return std::nullopt;
    }
    // Carriage returns and the Unicode line separators count as breaks too, so none of them stays
    // attached to the path.
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    const QStringList lines = QString::fromUtf8(run.output).split(lineBreak, Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    // Startup files may print text of their own before the command runs.
    // "Welcome\n/opt/bin/claude\n" splits into two parts, and the last is the path.
    const QString last = lines.last();
    // For an alias or a function "command -v" prints a definition or a bare name, which the
    // leading slash rules out. The shell's exit status is not consulted.
    if (last.startsWith(u'/') && isExecutableFile(last))
        return last;
    return std::nullopt;
}

std::optional<QString> HandoffRunner::writeQV(const Config& config)
{
    if (config.executable.isEmpty())
        return std::nullopt;
    const QString bin = config.workDir + QStringLiteral("/bin");
    if (!QDir().mkpath(bin))
        return std::nullopt;
    // Written afresh every time, over whatever the user or an earlier run left there.
    QSaveFile file(bin + QStringLiteral("/qv"));
    // QSaveFile writes to a temporary file and renames it on commit(), so an agent still running
    // from earlier finds either the old script or the new one, whole.
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    file.write(Handoff::qvScript(config.executable).toUtf8());
    // Set before commit(), so the script is already executable when it appears under its name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    // A failed write above shows up here: commit() then returns false and leaves the earlier
    // script in place.
    if (!file.commit())
        return std::nullopt;
    return bin;
}

QStringList HandoffRunner::machineLabels(const Config& config, const QString& plexo,
                                         const QMap<QString, QString>& env,
                                         const std::shared_ptr<std::atomic_bool>& cancel)
{
    ChildSpec spec;
    spec.program = plexo;
    spec.arguments = {QStringLiteral("machine"), QStringLiteral("list"), QStringLiteral("--json")};
    spec.environment = env;
    spec.limit = config.machineListLimit;
    spec.grace = std::chrono::milliseconds(0); // as the login shell's lookup
    spec.cancel = cancel;
    const ChildRun run = runChild(spec);
    // Output of a run that did not end cleanly may be cut short, so it is not parsed. An empty
    // list does not stop the handoff.
    if (!run.started || run.timedOut || run.overflowed || run.signalled || run.exitStatus != 0)
        return {};
    return Handoff::machineLabels(run.output);
}

HandoffRunner::Result HandoffRunner::execute(const Config& config, const Job& job,
                                             const QString& claude,
                                             const std::shared_ptr<std::atomic_bool>& cancel)
{
    const QString claudeDir = QFileInfo(claude).path();
    QStringList front;
    if (job.pathPrefix)
        front << *job.pathPrefix;
    // Failing to write the script is not fatal: its folder is left out of the list and the run
    // goes on.
    if (const auto bin = writeQV(config))
        front << *bin;
    const QMap<QString, QString> env =
        Handoff::environment(config.environment, claudeDir, config.home, front);
    // The search uses the PATH the agent will get, not this process's own, so the prompt speaks of
    // programs the agent can find.
    const QStringList folders = env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);

    std::optional<QString> plexo;
    bool agentDesktop = false;
    for (const QString& folder : folders) {
        // The first folder wins, as in a shell's lookup: with "/a:/b" and plexo in both, /a/plexo
        // is used. For agent-desktop only its presence matters.
        if (!plexo && isExecutableFile(folder + QStringLiteral("/plexo")))
            plexo = folder + QStringLiteral("/plexo");
        if (isExecutableFile(folder + QStringLiteral("/agent-desktop")))
            agentDesktop = true;
    }
    const QStringList machines = plexo ? machineLabels(config, *plexo, env, cancel) : QStringList();
    // The machine list may have been ended by a cancel; stopping here keeps the agent from being
    // started during quitting.
    if (cancel->load())
        return Result::failed();
    const QStringList allowed = Handoff::allowedTools(job.allowedTools, machines);

    std::optional<QString> notes;
    QFile notesFile(config.workDir + QStringLiteral("/notes.md"));
    if (notesFile.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = notesFile.readAll();
        // Stateless makes a sequence cut off at the end of the file an error, instead of holding
        // it back for a further chunk.
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The QString type is needed: decoder(bytes) alone is a lazy proxy, and hasError() says
        // nothing until the conversion has taken place.
        const QString text = decoder(bytes);
        // Notes that are not valid UTF-8 are left out whole, not passed on with replacement
        // characters.
        if (!decoder.hasError())
            notes = text;
    }
    if (config.executable.isEmpty())
        return Result::failed();

    const QString prompt = Handoff::systemPrompt(job.frontApp, plexo.has_value(), machines,
                                                 agentDesktop, notes, job.bypass);
    // A bypass run gets neither the allowed tools nor the approval server's configuration, so
    // job.testAnswer has no effect on it.
    const QStringList arguments =
        job.bypass
            ? Handoff::bypassArguments(job.sentence, job.model, prompt)
            : Handoff::arguments(job.sentence, job.model, allowed,
                                 Handoff::mcpConfig(config.executable, job.testAnswer), prompt);

    // writeQV() normally creates this folder on its way, but its failure is tolerated above, and
    // the child needs the folder as its working directory.
    QDir().mkpath(config.workDir);
    ChildSpec spec;
    spec.program = claude;
    spec.arguments = arguments;
    spec.environment = env;
    spec.workingDirectory = config.workDir;
    spec.limit = config.agentLimit;
    spec.grace = config.grace;
    spec.outputCap = config.outputCap;
    spec.cancel = cancel;
    QElapsedTimer clock;
    clock.start();
    const ChildRun run = runChild(spec);
    if (!run.started) {
        qCCritical(logHandoff).noquote() << "claude 실행 실패:" << run.startError;
        return Result::failed();
    }
    // The sentence and the output are logged by size only, never by content.
    qCInfo(logHandoff).noquote()
        << QStringLiteral("핸드오프 끝: 문장 %1자, %2ms, 종료 %3, 출력 %4바이트, 시간 초과 %5%6")
               .arg(Graphemes::count(job.sentence))
               .arg(clock.elapsed())
               .arg(run.exitStatus)
               .arg(run.output.size())
               .arg(run.timedOut ? 1 : 0)
               .arg(run.overflowed ? QStringLiteral(", 출력 한도 초과") : QString());
    // Called on the worker thread and before the outcome is judged, so the handler can get output
    // that is incomplete or not valid JSON.
    if (job.onOutput)
        job.onOutput(run.output);
    // Tested before signalled: a child stopped at its limit is usually ended by a signal as well,
    // and must be reported as timed out.
    if (run.timedOut)
        return Result::timedOut();
    if (run.overflowed || run.signalled)
        return Result::failed();
    // A nonzero exit status is not refused here; it goes to the parser together with the output.
    if (const auto answer = Handoff::parseResult(run.output, run.exitStatus))
        return Result::ok(*answer);
    return Result::failed();
}

namespace {

// One denied tool call of the agent's answer, as the test mode prints it.
QString denialLine(const QJsonObject& denial)
{
    const QString tool =
        Json::read<QString>(denial.value(u"tool_name")).value_or(QStringLiteral("?"));
    const QJsonObject input =
        Json::read<QJsonObject>(denial.value(u"tool_input")).value_or(QJsonObject());
    // A command is shown as it is, such as ls -l; input without one is printed whole as JSON.
    if (const auto command = Json::read<QString>(input.value(u"command")))
        return localized("handoffTest.denied", tool, *command);
    return localized("handoffTest.denied", tool, QString::fromUtf8(Json::canonical(input)));
}

} // namespace

int HandoffRunner::test(int& argc, char** argv, const QString& sentence, bool bypass,
                        const std::function<std::optional<QString>()>& frontAppName)
{
    // Has to exist before the runner is used: results are posted to this object and delivered by
    // its event loop.
    QCoreApplication app(argc, argv);
    const std::optional<QString> frontApp = frontAppName ? frontAppName() : std::nullopt;
    const QString prefixValue = qEnvironmentVariable("QV_HANDOFF_PATH_PREFIX");
    // A variable that is set but empty still counts as a prefix; only an unset one means none.
    const std::optional<QString> prefix = qEnvironmentVariableIsSet("QV_HANDOFF_PATH_PREFIX")
                                              ? std::optional(prefixValue)
                                              : std::nullopt;
    const QString answerValue = qEnvironmentVariable("QV_HANDOFF_APPROVE");
    // Any value other than these two counts as no fixed answer, so the approval line then shows
    // the ask text.
    const std::optional<QString> testAnswer = answerValue == u"allow" || answerValue == u"deny"
                                                  ? std::optional(answerValue)
                                                  : std::nullopt;
    // The lines for the person at the terminal, in the interface language.
    const QString approval = bypass ? localized("handoffTest.bypass")
                                    : testAnswer.value_or(localized("handoffTest.ask"));
    printLine(localized("handoffTest.setup", Settings::handoffModel.get(),
                        frontApp.value_or(QStringLiteral("-")),
                        prefix.value_or(QStringLiteral("-")), approval));

    // Ctrl+C ends the event loop; the runner then goes, and with it the agent's group (asked
    // to terminate, killed after the grace). The agent has a session of its own, so the
    // terminal's signal reaches only this process.
    QuitOnSignals quitOnSignals;
    // Declared after the application object, so it is destroyed first, and its destructor ends the
    // job while the application still exists.
    HandoffRunner runner;
    // Stays 1 when the event loop ends before a result arrives, as after Ctrl+C.
    int status = 1;
    runner.run(
        sentence, frontApp, bypass, prefix, testAnswer,
        [](const QByteArray& output) {
            // Runs on the worker thread while the main thread sits in exec(). The result is posted
            // only afterwards, so denials are printed before the result line.
            const auto object = Json::parseObject(output);
            if (!object)
                return;
            const auto denials = Json::read<QJsonArray>(object->value(u"permission_denials"));
            if (!denials)
                return;
            for (const QJsonValue& denial : *denials) {
                if (denial.isObject())
                    printLine(denialLine(denial.toObject()));
            }
        },
        [&status](const Result& result, double elapsed) {
            printLine(
                localized("handoffTest.result",
                          result.caseName() + (result.kind == Result::Kind::ok
                                                   ? QStringLiteral("(\"%1\")").arg(result.answer)
                                                   : QString())));
            printLine(localized("handoffTest.time", QString::asprintf("%.1f", elapsed)));
            status = result.kind == Result::Kind::ok ? 0 : 1;
            QCoreApplication::exit(status);
        });
    app.exec();
    return status;
}
