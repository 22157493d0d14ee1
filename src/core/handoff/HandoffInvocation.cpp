/*
 * Prepares a hand-off run and reads back what the command-line tools print. machineLabels supplies
 * the labels that allowedTools turns into patterns; that list and the text from mcpConfig go into
 * arguments, while bypassArguments takes neither. Both vectors ask for JSON output because
 * parseResult reads the answer from a JSON object. The functions share only the constant command
 * lists, so each result depends on its arguments alone.
 */
#include "core/handoff/HandoffInvocation.h"

#include "core/common/JsonFields.h"
#include "core/common/JsonWriter.h"
#include "core/handoff/Handoff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Handoff {

// Each entry becomes a pattern "Bash(plexo <entry>:*)", which matches that subcommand with
// whatever follows it. "pane close" is here but closing a tab or a workspace is not, so those two
// go to the approval prompt, and the system prompt tells the agent the same. The size is part of
// the type: an entry removed without lowering it leaves a null pointer at the end, and with it a
// pattern that names no subcommand.
const std::array<const char*, 36> viewCommands = {
    "agent list",       "agent get",         "agent read",        "agent focus",
    "agent explain",    "pane list",         "pane get",          "pane read",
    "pane focus",       "pane current",      "pane layout",       "pane neighbor",
    "pane edges",       "pane process-info", "workspace list",    "workspace get",
    "workspace focus",  "tab list",          "tab get",           "tab focus",
    "worktree list",    "machine list",      "machine status",    "pane split",
    "pane zoom",        "pane resize",       "pane swap",         "pane move",
    "pane rename",      "tab create",        "tab rename",        "workspace create",
    "workspace rename", "agent rename",      "notification show", "pane close",
};

// A subset of viewCommands that lists, reads and moves the focus; nothing here changes a layout or
// closes anything. The remote-machine passage of the system prompt describes this same set.
const std::array<const char*, 13> remoteCommands = {
    "agent list", "agent get", "agent read",     "agent focus",   "pane list",
    "pane get",   "pane read", "workspace list", "workspace get", "workspace focus",
    "tab list",   "tab get",   "tab focus",
};

// Needed because an allowed pattern such as "Bash(plexo pane split:*)" accepts further arguments,
// --env among them. Both spellings of --env are listed, and --group both after and before the
// workspace id.
const std::array<const char*, 4> deniedTools = {
    "Bash(plexo * --env *)",
    "Bash(plexo * --env=*)",
    "Bash(plexo workspace close * --group*)",
    "Bash(plexo workspace close --group*)",
};

bool isSafeLabel(const QString& label)
{
    // A label is pasted between the parentheses of a pattern, where a ")", a "*" or a blank would
    // change what the pattern matches, and after --machine, where a leading "-" would read as an
    // option. "build-2" passes; "-x", "a b" and "a*" do not.
    if (label.isEmpty() || label.startsWith(u'-'))
        return false;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QStringList remoteTools(const QStringList& machines)
{
    QStringList tools;
    for (const QString& label : machines) {
        if (!isSafeLabel(label))
            continue;
        // The local patterns do not cover these calls, because --machine stands before the
        // subcommand. Two accepted labels give 26 patterns, such as "Bash(plexo --machine build-2
        // agent list:*)".
        for (const char* command : remoteCommands)
            tools << QStringLiteral("Bash(plexo --machine %1 %2:*)")
                         .arg(label, QLatin1String(command));
    }
    return tools;
}

QStringList allowedTools(const std::optional<QString>& override, const QStringList& machines)
{
    // The override is passed on as one list element, not split at commas or blanks, and it
    // replaces the whole list, the helper and sub-agent tools included.
    if (override) {
        const QString trimmed = override->trimmed();
        if (!trimmed.isEmpty())
            return {trimmed};
    }
    QStringList tools;
    for (const char* command : viewCommands)
        tools << QStringLiteral("Bash(plexo %1:*)").arg(QLatin1String(command));
    tools << remoteTools(machines);
    tools << appTool << workspaceTool << vocabTool << agentTool;
    return tools;
}

QStringList arguments(const QString& sentence, const QString& model,
                      const QStringList& allowedTools, const QString& mcpConfig,
                      const QString& systemPrompt)
{
    QStringList args{QStringLiteral("-p"), QStringLiteral("--model"), model,
                     QStringLiteral("--allowedTools")};
    args << allowedTools;
    args << QStringLiteral("--disallowedTools");
    for (const char* tool : deniedTools)
        args << QString::fromLatin1(tool);
    // The configuration and the prompt tool belong together: approveTool is the "approve" tool of
    // the server "qv" that mcpConfig describes. In this function allowedTools, mcpConfig and
    // systemPrompt are the parameters, which hide the functions of the same names.
    args << QStringLiteral("--mcp-config") << mcpConfig
         << QStringLiteral("--permission-prompt-tool") << approveTool
         << QStringLiteral("--append-system-prompt") << systemPrompt
         << QStringLiteral("--output-format") << QStringLiteral("json")
         << QStringLiteral("--no-session-persistence") << QStringLiteral("--setting-sources")
         << QString() << QStringLiteral("--") << sentence;
    return args;
}

QStringList bypassArguments(const QString& sentence, const QString& model,
                            const QString& systemPrompt)
{
    // No tool lists, server configuration or prompt tool are passed, so deniedTools does not apply
    // to such a run. Only the system prompt restrains the agent here, and it has to be the one
    // built with bypass set.
    return {QStringLiteral("-p"),
            QStringLiteral("--model"),
            model,
            QStringLiteral("--dangerously-skip-permissions"),
            QStringLiteral("--append-system-prompt"),
            systemPrompt,
            QStringLiteral("--output-format"),
            QStringLiteral("json"),
            QStringLiteral("--"),
            sentence};
}

QString mcpConfig(const QString& executable, const std::optional<QString>& testAnswer)
{
    QJsonArray args{QStringLiteral("--handoff-mcp")};
    if (testAnswer) {
        args.append(QStringLiteral("--test-approve"));
        args.append(*testAnswer);
    }
    const QJsonObject server{
        {QStringLiteral("command"), executable},
        {QStringLiteral("args"), args},
        {QStringLiteral("timeout"), 90000},
    };
    // The key "qv" is the middle part of "mcp__qv__approve"; renaming one without the other would
    // leave the prompt tool unresolved.
    const QJsonObject config{
        {QStringLiteral("mcpServers"), QJsonObject{{QStringLiteral("qv"), server}}},
    };
    return QString::fromUtf8(Json::canonical(config));
}

QStringList searchDirs(const std::optional<QString>& claudeDir, const QString& home)
{
    QStringList dirs;
    if (claudeDir)
        dirs << *claudeDir;
    for (const QString& dir :
         {QStringLiteral("/usr/local/bin"), home + QStringLiteral("/.local/bin")}) {
        // Keeps the first position of a repeated folder: with claudeDir "/usr/local/bin" the
        // result has two entries, not three.
        if (!dirs.contains(dir))
            dirs << dir;
    }
    return dirs;
}

QMap<QString, QString> environment(const QMap<QString, QString>& base,
                                   const std::optional<QString>& claudeDir, const QString& home,
                                   const QStringList& front)
{
    QMap<QString, QString> env;
    for (auto it = base.begin(); it != base.end(); ++it) {
        const QString& key = it.key();
        if (key.startsWith(u"PLEXO_") || key == u"CLAUDECODE" || key.startsWith(u"CLAUDE_CODE_"))
            continue;
        env.insert(key, it.value());
    }
    // The order decides which program wins. With front "/a", claudeDir "/b", home "/h" and a base
    // PATH of "/usr/bin" the result is "/a:/b:/usr/local/bin:/h/.local/bin:/usr/bin". The fallback
    // list is used only when the base has no PATH entry.
    QStringList path = front;
    path << searchDirs(claudeDir, home);
    path << base.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("PATH"), path.join(u':'));
    return env;
}

QString qvScript(const QString& executable)
{
    QString escaped;
    escaped.reserve(executable.size());
    // These four characters keep a meaning inside double quotes in sh, so a path /x/a$b is written
    // as /x/a\$b; blanks and single quotes need nothing. exec replaces the shell, so the caller
    // gets the program's own exit status.
    for (const QChar c : executable) {
        if (c == u'"' || c == u'$' || c == u'`' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return QStringLiteral("#!/bin/sh\nexec \"%1\" --handoff-tool \"$@\"\n").arg(escaped);
}

std::optional<QString> parseResult(const QByteArray& output, int exitCode)
{
    if (exitCode != 0)
        return std::nullopt;
    const auto object = Json::parseObject(output);
    if (!object)
        return std::nullopt;
    // Only a true value rejects the reply; a missing "is_error" lets it through. machineLabels
    // tests the other way round, so a machine without "enabled" is skipped.
    if (Json::read<bool>(object->value(u"is_error")) == true)
        return std::nullopt;
    const auto result = Json::read<QString>(object->value(u"result"));
    if (!result)
        return std::nullopt;
    const QString answer = detail::cut(detail::folded(*result), 80);
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

namespace {
// The objects of a top-level array; anything else has none.
std::optional<QList<QJsonObject>> machineObjects(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& element : document.array()) {
        // One element that is not an object rejects the whole list rather than being skipped. Both
        // callers turn that into an empty result.
        if (!element.isObject())
            return std::nullopt;
        objects << element.toObject();
    }
    return objects;
}
} // namespace

QStringList machineLabels(const QByteArray& json)
{
    QStringList labels;
    for (const QJsonObject& machine : machineObjects(json).value_or(QList<QJsonObject>())) {
        if (Json::read<bool>(machine.value(u"enabled")) != true)
            continue;
        const auto label = Json::read<QString>(machine.value(u"label"));
        if (label && isSafeLabel(*label))
            labels << *label;
    }
    return labels;
}

QMap<QString, QString> machineTargets(const QByteArray& json)
{
    QMap<QString, QString> targets;
    // Neither "enabled" nor isSafeLabel is checked, so the map can hold labels that machineLabels
    // leaves out. Its keys must not be used to build tool patterns.
    for (const QJsonObject& machine : machineObjects(json).value_or(QList<QJsonObject>())) {
        const auto label = Json::read<QString>(machine.value(u"label"));
        const auto target = Json::read<QString>(machine.value(u"target"));
        if (label && target)
            targets.insert(*label, *target);
    }
    return targets;
}

} // namespace Handoff
