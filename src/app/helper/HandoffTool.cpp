/*
 * Answers one qv command with a line of text and an exit status. main() builds the Qt application,
 * the desktop access and the multiplexer command line, then run() picks the subcommand by its
 * first argument. Workspace requests go on to a WorkspaceTool sharing the same desk, multiplexer
 * and output; the other two are handled here. An application name is tried against the running
 * applications first and against the installed ones only when no running one matches, while a
 * vocabulary request is turned into a link that the desk opens.
 */
#include "app/helper/HandoffTool.h"

#include "app/helper/WorkspaceTool.h"
#include "core/handoff/AppPick.h"
#include "core/handoff/PlexoKeys.h"
#include "core/vocab/ProjectVocabLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <vector>

const QString HandoffTool::usage =
    QStringLiteral("사용법: qv app \"<앱 이름>\" | qv workspace [--machine <라벨|local>] "
                   "<워크스페이스> [--dry-run] | qv vocab [경로|--current]");
const QString HandoffTool::vocabUsage = QStringLiteral("사용법: qv vocab [경로|--current]");

HandoffTool::HandoffTool(HelperDesk& desk, const PlexoCli& plexo, ToolOutput output,
                         Environment env)
    : m_desk(desk)
    , m_plexo(plexo)
    , m_output(std::move(output))
    , m_env(std::move(env))
{}

int HandoffTool::main(int& argc, char** argv, const QStringList& arguments,
                      const std::function<std::unique_ptr<HelperDesk>()>& makeDesk)
{
    // Built before the desk, and destroyed after it since locals go in reverse order, so the desk
    // has a Qt application for its whole life. QCoreApplication keeps argc by reference, which is
    // why main() takes it as int&.
    QCoreApplication app(argc, argv);
    // The tool's answer is its one line on standard output; the agent reads standard error
    // too, so only real faults go there (QT_LOGGING_RULES can still ask for more).
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    // The tool below holds only references to the desk and to plexo, so both must stay in this
    // scope until run() has returned.
    const std::unique_ptr<HelperDesk> desk = makeDesk();
    const PlexoCli plexo;
    std::optional<QString> configVariable;
    // Asking whether the variable is set keeps an unset one (no value) apart from one set to
    // nothing; configPath() gets that difference and the home folder.
    if (qEnvironmentVariableIsSet("PLEXO_CONFIG_PATH"))
        configVariable = qEnvironmentVariable("PLEXO_CONFIG_PATH");
    Environment env{QDir::currentPath(), PlexoKeys::configPath(configVariable, QDir::homePath())};
    return HandoffTool(*desk, plexo, ToolOutput::standard(), std::move(env)).run(arguments);
}

int HandoffTool::run(const QStringList& arguments)
{
    // mid(1) drops the subcommand, so each handler sees only its own arguments and checks their
    // number itself.
    if (!arguments.isEmpty() && arguments.front() == u"workspace")
        return WorkspaceTool(m_desk, m_plexo, m_output, m_env.plexoConfigFile)
            .run(arguments.mid(1));
    if (!arguments.isEmpty() && arguments.front() == u"vocab")
        return vocab(arguments.mid(1));
    // Exactly one name is taken: qv app "Visual Studio" has two arguments and passes, while the
    // same name without quotes has three and ends in the usage line.
    if (arguments.size() == 2 && arguments.front() == u"app")
        return app(arguments[1]);
    m_output.err(usage);
    return 2;
}

int HandoffTool::app(const QString& spoken)
{
    using Handoff::AppCandidate;
    using Handoff::pickApp;
    // An empty name matches nothing; the installed applications are not even listed.
    if (Handoff::normalisedAppName(spoken).isEmpty()) {
        m_output.out(QStringLiteral("못 찾았어요: ") + spoken);
        return 1;
    }

    // Each running application is matched by its name and by its bundle ID, so either can be
    // spoken. Empty ones are left out of the list, so that they are never offered as something to
    // match.
    std::vector<AppCandidate<RunningApp>> running;
    for (const RunningApp& app : m_desk.runningApplications()) {
        QStringList names;
        if (!app.name.isEmpty())
            names << app.name;
        if (!app.bundleID.isEmpty())
            names << app.bundleID;
        running.push_back({app, names});
    }
    const auto live = pickApp(spoken, running);
    using LiveKind = Handoff::AppPick<RunningApp>::Kind;
    // A match among the running applications settles the request, even when bringing it forward
    // fails: the installed ones are then not tried, and no second copy is started.
    if (live.kind == LiveKind::found) {
        const RunningApp& app = live.items.front();
        // An application matched by its bundle ID alone may have no name, so the answer falls back
        // to what was asked for.
        const QString name = app.name.isEmpty() ? spoken : app.name;
        // A window manager may leave the request unanswered: the agent is told so.
        if (!m_desk.activate(app)) {
            m_output.out(QStringLiteral("앞으로 가져오지 못했어요: ") + name);
            return 1;
        }
        m_output.out(QStringLiteral("앞으로 가져왔어요: ") + name);
        return 0;
    }
    // Several matches also end the search here; the answer lists the names so that the caller can
    // ask again more precisely. Nameless ones are skipped, which avoids gaps between the commas.
    if (live.kind == LiveKind::ambiguous) {
        QStringList names;
        for (const RunningApp& app : live.items)
            if (!app.name.isEmpty())
                names << app.name;
        m_output.out(QStringLiteral("여러 개라 못 골랐어요: ") + names.join(QStringLiteral(", ")));
        return 1;
    }

    // Reached only when no running application matched. Listing the installed ones is left until
    // now, so a request settled above doesn't pay for it.
    std::vector<AppCandidate<InstalledApp>> installed;
    for (const InstalledApp& app : m_desk.installedApplications())
        installed.push_back({app, app.names});
    const auto pick = pickApp(spoken, installed);
    using Kind = Handoff::AppPick<InstalledApp>::Kind;
    if (pick.kind == Kind::found) {
        const InstalledApp& app = pick.items.front();
        if (m_desk.launch(app)) {
            m_output.out(QStringLiteral("열지 못했어요: ") + app.displayName);
            return 1;
        }
        m_output.out(QStringLiteral("열었어요: ") + app.displayName);
        return 0;
    }
    if (pick.kind == Kind::ambiguous) {
        QStringList names;
        for (const InstalledApp& app : pick.items)
            names << app.displayName;
        m_output.out(QStringLiteral("여러 개라 못 골랐어요: ") + names.join(QStringLiteral(", ")));
        return 1;
    }
    // Neither list had a match; the name is given back as it was spoken, not in its normalised
    // form.
    m_output.out(QStringLiteral("못 찾았어요: ") + spoken);
    return 1;
}

int HandoffTool::vocab(const QStringList& arguments)
{
    if (arguments.size() > 1) {
        m_output.out(vocabUsage);
        return 2;
    }
    if (arguments == QStringList{QStringLiteral("--help")}) {
        m_output.out(vocabUsage);
        return 0;
    }
    // Stays unset for --current, which leaves the choice of folder to the application; otherwise
    // it holds an absolute, cleaned path.
    std::optional<QString> folder;
    if (arguments != QStringList{QStringLiteral("--current")}) {
        // Without an argument the working directory is used. A relative path is joined to it here,
        // because the application that gets the link may run in another folder: from /home/u/work,
        // "../lib" becomes /home/u/work/../lib and, once cleaned, /home/u/lib.
        const QString given = arguments.isEmpty() ? m_env.workingDirectory : arguments.front();
        const QString absolute =
            given.startsWith(u'/') ? given : m_env.workingDirectory + u'/' + given;
        // The check comes before the link is opened, so a missing path or a plain file is refused
        // here, and the answer repeats the path as it was given.
        if (!QFileInfo(absolute).isDir()) {
            m_output.out(QStringLiteral("폴더가 아니에요: ") + given);
            return 1;
        }
        folder = QDir::cleanPath(absolute);
    }
    // Success means only that the link was handed over. The import itself happens in the
    // application, so the lines below speak of it as under way, not as done.
    if (!m_desk.openLink(ProjectVocabLink::url(folder))) {
        m_output.out(QStringLiteral("앱에 넘기지 못했어요."));
        return 1;
    }
    if (folder) {
        // The root folder has no last component, so fileName() would be empty and it is shown as
        // "/". For /home/u/lib the name is "lib".
        const QString name = *folder == u"/" ? *folder : QFileInfo(*folder).fileName();
        m_output.out(QStringLiteral("앱이 ") + name + QStringLiteral(" 프로젝트 사전을 가져와요."));
    } else {
        m_output.out(QStringLiteral("앱이 지금 작업 폴더의 프로젝트 사전을 가져와요."));
    }
    return 0;
}
