/*
 * Brings a named workspace into the front terminal's multiplexer view. run() gathers the window,
 * the title and the workspaces of this computer and of the enabled machines, finds the target in
 * that combined sidebar, then either asks the multiplexer to focus it or presses the picker's
 * keys. The window title is the evidence for the key path: after each batch of keys waitTitle()
 * waits for it to change and the result is compared with the target. send() checks the front
 * window before each key and counts the keys sent, sharing m_window and m_sent with run(), which
 * must set both first.
 */
#include "app/helper/WorkspaceTool.h"

#include "core/common/JsonFields.h"
#include "core/handoff/HandoffInvocation.h"
#include "core/handoff/WorkspaceLines.h"
#include "core/handoff/WorkspaceSwitch.h"

#include <QFile>
#include <QJsonObject>

using namespace std::chrono_literals;

WorkspaceTool::WorkspaceTool(HelperDesk& desk, const PlexoCli& plexo, ToolOutput output,
                             QString configFile)
    : m_desk(desk)
    , m_plexo(plexo)
    , m_output(std::move(output))
    , m_configFile(std::move(configFile))
{}

int WorkspaceTool::finish(const QString& line, int status)
{
    m_output.out(line);
    return status;
}

// A missing title gets a second look 150 ms later, so a brief gap doesn't count as having none;
// after that the caller gets no value.
std::optional<QString> WorkspaceTool::readTitle()
{
    if (auto title = m_desk.frontTitle())
        return title;
    m_desk.pause(150ms);
    return m_desk.frontTitle();
}

QString WorkspaceTool::waitTitle(const QString& old)
{
    for (int poll = 0; poll < 30; ++poll) {
        m_desk.pause(100ms);
        const std::optional<QString> title = readTitle();
        if (!title || *title == old)
            continue;
        m_desk.pause(200ms);
        return readTitle().value_or(*title);
    }
    return readTitle().value_or(old);
}

// Sends the keys one by one and stops at the first sign that the window has changed. On false the
// answer has already been written, so callers just return 1 and must not add a line.
bool WorkspaceTool::send(const QList<KeyStroke>& keys)
{
    for (const KeyStroke& key : keys) {
        // Another window in front, even of the same terminal, would take the key.
        if (!m_window || m_desk.frontWindow() != m_window) {
            // The application is looked up only to name it in the answer. With no key sent yet the
            // line says that the front isn't a terminal; later it gives the number already sent,
            // since those keys may have had an effect.
            const std::optional<RunningApp> front = m_desk.frontApplication();
            const QString name = front ? front->name : QString();
            m_output.out(m_sent == 0 ? WorkspaceLines::notATerminal(name)
                                     : WorkspaceLines::frontLeft(name, m_sent));
            return false;
        }
        m_desk.sendKey(key);
        ++m_sent;
        // Gives the terminal time to act on the key before the window is checked again for the
        // next one.
        m_desk.pause(250ms);
    }
    return true;
}

int WorkspaceTool::run(QStringList args)
{
    // 1. Arguments.
    const bool dryRun = args.removeAll(QStringLiteral("--dry-run")) > 0;
    std::optional<QString> machine;
    // The option and its value are removed together, so they may stand before or after the name.
    // "local" in any letter case leaves machine unset; another value is kept as typed, to be
    // compared with the labels later.
    if (const qsizetype at = args.indexOf(QStringLiteral("--machine"));
        at >= 0 && at + 1 < args.size()) {
        const QString value = args[at + 1];
        if (value.toLower() != u"local")
            machine = value;
        args.remove(at, 2);
    }
    // Both options are gone by now, so exactly one argument, the name, must remain: a name of two
    // words has to be quoted.
    if (args.size() != 1 || args.front() == u"--help") {
        const bool help = args == QStringList{QStringLiteral("--help")};
        return finish(WorkspaceLines::usage, help ? 0 : 2);
    }
    const QString name = args.front();

    // 2. What the dry run reports and the key path needs. The window first: should another
    // come forward between the two looks, no key goes to either.
    m_window = m_desk.frontWindow();
    // The count runs on across all send() calls of this run, so it is reset here and not in
    // send().
    m_sent = 0;
    const std::optional<RunningApp> front = m_desk.frontApplication();
    // Only noted for now: the dry run reports it and a direct switch doesn't need it, so a front
    // that is no terminal is refused only on the key path.
    const bool terminal = front && WorkspaceSwitch::terminalBundleIDs().contains(front->bundleID);
    const bool canSendKeys = m_desk.canSendKeys();

    // 3-5. The sidebar: this computer's workspaces, then each enabled machine's.
    const auto local = WorkspaceSwitch::workspaces(
        m_plexo.run({QStringLiteral("workspace"), QStringLiteral("list")}).value_or(QByteArray()));
    // A failed listing is treated as an empty one, so the run goes on with what the others gave.
    // The JSON is kept because the machines' hosts may be read from it further down.
    const QByteArray machineJson =
        m_plexo.run({QStringLiteral("machine"), QStringLiteral("list"), QStringLiteral("--json")})
            .value_or(QByteArray());
    const QStringList labels = Handoff::machineLabels(machineJson);
    // Refused before the machines are asked for their workspaces, which spares those calls for a
    // label that isn't enabled.
    if (machine && !labels.contains(*machine))
        return finish(WorkspaceLines::machineNotEnabled(*machine, labels), 1);
    QList<WorkspaceSwitch::Remote> remotes;
    // The machines are asked one after another, each call blocking up to the limit of PlexoCli:
    // with its default of 10 s, three silent machines cost about 30 s. One without an answer or
    // without workspaces is left out of the sidebar.
    for (const QString& label : labels) {
        const auto list = WorkspaceSwitch::workspaces(
            m_plexo
                .run({QStringLiteral("--machine"), label, QStringLiteral("workspace"),
                      QStringLiteral("list")})
                .value_or(QByteArray()));
        if (!list.isEmpty())
            remotes.push_back({label, list});
    }

    // 6-8. The target, its name and, where its label is on several machines, its host.
    const QList<SidebarWorkspace> sidebar = WorkspaceSwitch::order(local, remotes);
    const std::optional<qsizetype> index = WorkspaceSwitch::find(name, machine, sidebar);
    if (!index)
        return finish(WorkspaceLines::notFound(machine, name, sidebar), 1);
    const SidebarWorkspace target = sidebar[*index];
    const QString targetName = WorkspaceLines::targetName(target);
    // Needed only when the title can't tell two machines with the same workspace label apart; it
    // stays unset if the target's machine has no known host.
    std::optional<QString> hint;
    if (target.machine && WorkspaceSwitch::labelIsAmbiguousAcrossMachines(target, sidebar)) {
        const auto targets = Handoff::machineTargets(machineJson);
        if (const auto it = targets.constFind(*target.machine); it != targets.cend())
            hint = WorkspaceSwitch::hostHint(*it);
    }

    // 9-10. What the front window shows now.
    const QString localHost = m_desk.hostName();
    const std::optional<QString> title = readTitle();
    // Comes before the dry run and the key settings, so a view that is already right ends with
    // status 0 in both modes, with no key sent.
    if (title && WorkspaceSwitch::reached(*title, target, localHost, hint))
        return finish(WorkspaceLines::alreadyThere(targetName), 0);

    // 11-13. Where the picker stands, its keys, and whether the command line can switch.
    std::optional<QString> focused;
    // The focused workspace is optional help for finding the current position: a failed call,
    // unreadable JSON or a missing field leaves it unset and the run goes on.
    if (const auto snapshot = m_plexo.run({QStringLiteral("api"), QStringLiteral("snapshot")})) {
        if (const auto object = Json::parseObject(*snapshot)) {
            const auto result = Json::read<QJsonObject>(object->value(u"result"));
            const auto shot =
                result ? Json::read<QJsonObject>(result->value(u"snapshot")) : std::nullopt;
            if (shot)
                focused = Json::read<QString>(shot->value(u"focused_workspace_id"));
        }
    }
    const std::optional<qsizetype> current =
        WorkspaceSwitch::current(title, localHost, focused, sidebar);
    std::optional<QString> config;
    // A file that can't be opened leaves config unset, distinct from one that is empty; bindings()
    // decides what either means. No bindings ends the run here, before the dry run and the direct
    // switch as well.
    if (QFile file(m_configFile); file.open(QIODevice::ReadOnly))
        config = QString::fromUtf8(file.readAll());
    const std::optional<PlexoKeys::Bindings> bindings = PlexoKeys::bindings(config);
    if (!bindings)
        return finish(WorkspaceLines::keySettingsUnreadable(), 1);
    const int count = int(sidebar.size());
    // Counted from the current position to the target in a sidebar of count entries. The 0 for an
    // unknown position is never turned into keys, as the block that uses it also requires current.
    const int steps = current ? WorkspaceSwitch::steps(int(*current), int(*index), count) : 0;
    const bool direct = WorkspaceSwitch::canFocusDirectly(target, title, localHost);

    // 14. Dry run.
    if (dryRun) {
        // Reports what has been worked out so far and returns before anything is switched or
        // typed.
        const QStringList lines = WorkspaceLines::dryRun(
            {direct, sidebar, *index, hint, current, title, terminal, canSendKeys, *bindings});
        for (const QString& line : lines)
            m_output.out(line);
        return 0;
    }

    // 15. This computer's multiplexer switches itself.
    if (direct) {
        // Here success is judged by the command's exit status, not by the title, and neither a
        // terminal in front nor the ability to send keys is needed.
        if (!m_plexo.run({QStringLiteral("workspace"), QStringLiteral("focus"), target.id}))
            return finish(WorkspaceLines::focusFailed(targetName), 1);
        return finish(WorkspaceLines::moved(targetName), 0);
    }

    // 16. The key path.
    if (!terminal)
        return finish(WorkspaceLines::notATerminal(front ? front->name : QString()), 1);
    if (!canSendKeys)
        return finish(WorkspaceLines::noKeyDisplay(), 1);

    // 17. The whole way at once when the position is known.
    QString latest = title.value_or(QString());
    // A title that doesn't match after this jump isn't a failure yet: the loop below goes on from
    // wherever the view has landed.
    if (current) {
        if (!send(WorkspaceSwitch::keys(steps, *bindings)))
            return 1;
        latest = waitTitle(latest);
        if (WorkspaceSwitch::reached(latest, target, localHost, hint))
            return finish(WorkspaceLines::moved(targetName), 0);
    }

    // 18. Else one step at a time, around the whole sidebar at most.
    QList<KeyStroke> oneStep = bindings->picker;
    // One round opens the picker, goes down one entry and confirms, so the title can be checked
    // after each workspace.
    oneStep << bindings->down << KeyStroke::enter;
    // One round per sidebar entry: with 5 workspaces, at most 5 rounds before giving up. Each
    // starts from the title the last one ended with, so waitTitle() looks for a fresh change.
    for (int i = 0; i < count; ++i) {
        if (!send(oneStep))
            return 1;
        latest = waitTitle(latest);
        if (WorkspaceSwitch::reached(latest, target, localHost, hint))
            return finish(WorkspaceLines::moved(targetName), 0);
    }

    // 19.
    return finish(WorkspaceLines::notReached(targetName, latest), 1);
}
