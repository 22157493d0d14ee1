#pragma once
// One run of the coding-agent CLI for a hand-off: the tools it may use unasked and never, the
// argument vectors of a normal and a bypass hand-off, the approval server's MCP configuration,
// the child's environment and search path, the helper script qv, and the reading of the
// agent's answer and of the multiplexer's machine list. Pure functions, any thread; malformed
// input gives none or an empty value, never an error.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Handoff {

inline const QString appTool = QStringLiteral("Bash(qv app:*)");
inline const QString workspaceTool = QStringLiteral("Bash(qv workspace:*)");
inline const QString vocabTool = QStringLiteral("Bash(qv vocab:*)");
inline const QString agentTool = QStringLiteral("Agent");
inline const QString approveTool = QStringLiteral("mcp__qv__approve");

// The multiplexer subcommands a normal hand-off runs on this computer without approval.
extern const std::array<const char*, 36> viewCommands;
// The subcommands allowed on each remote machine.
extern const std::array<const char*, 13> remoteCommands;
// Passed as disallowed in a normal hand-off.
extern const std::array<const char*, 4> deniedTools;

// Not empty, no leading "-", only ASCII letters, digits, ".", "_" and "-": the only labels
// that go into a tool pattern or the prompt.
bool isSafeLabel(const QString& label);

// One trimmed override when it is not blank; else the view commands, the remote tools of the
// machines, and the helper and sub-agent tools.
QStringList allowedTools(const std::optional<QString>& override, const QStringList& machines);
QStringList remoteTools(const QStringList& machines);

// The vectors, without the executable; the sentence is always last, after "--", so a sentence
// beginning with "-" is never read as an option.
QStringList arguments(const QString& sentence, const QString& model,
                      const QStringList& allowedTools, const QString& mcpConfig,
                      const QString& systemPrompt);
// Every tool runs unapproved: only the settings' confirmed switch asks for this.
QStringList bypassArguments(const QString& sentence, const QString& model,
                            const QString& systemPrompt);

// The approval server "qv": this program run with --handoff-mcp (and a fixed answer for the
// test mode), compact JSON with sorted keys.
QString mcpConfig(const QString& executable, const std::optional<QString>& testAnswer);

// The agent's own folder first when given, then the fixed folders not yet listed.
QStringList searchDirs(const std::optional<QString>& claudeDir, const QString& home);
// The base environment without the multiplexer's and the agent's own session variables, its
// PATH led by the front folders and the search folders.
QMap<QString, QString> environment(const QMap<QString, QString>& base,
                                   const std::optional<QString>& claudeDir, const QString& home,
                                   const QStringList& front);

// A POSIX shell script that runs this program as the helper CLI with the script's arguments.
QString qvScript(const QString& executable);

// The agent's answer on one line, at most 80 characters; none for a failed run, an error
// reply or a missing or blank "result".
std::optional<QString> parseResult(const QByteArray& output, int exitCode);

// The enabled, safe labels of `plexo machine list --json`, in order, repeats kept.
QStringList machineLabels(const QByteArray& json);
// label -> ssh target of every listed machine; a later entry replaces an earlier one.
QMap<QString, QString> machineTargets(const QByteArray& json);

} // namespace Handoff
