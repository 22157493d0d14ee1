#pragma once
// The command line of ombrix: one look at the arguments decides between the tray application
// and one of the command-line modes.
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace CommandLine {

struct RunApplication
{
    bool operator==(const RunApplication&) const = default;
};
struct RunTestFile
{
    QString path;
    bool operator==(const RunTestFile&) const = default;
};
struct RunHandoffTool
{
    QStringList arguments;
    bool operator==(const RunHandoffTool&) const = default;
};
struct RunHandoffMcp
{
    QStringList arguments;
    bool operator==(const RunHandoffMcp&) const = default;
};
struct RunTestHandoff
{
    QString sentence;
    bool bypass = false;
    bool operator==(const RunTestHandoff&) const = default;
};
struct RunRenderOverlay
{
    QString folder;
    bool operator==(const RunRenderOverlay&) const = default;
};
// --toggle, --command-toggle, --revert-last: a request handed to the running instance.
struct RunRequest
{
    enum class Kind { toggle, commandToggle, revertLast };
    Kind kind = Kind::toggle;
    bool operator==(const RunRequest&) const = default;
};
// --help or --version as the first argument: the text for standard output; the process exits
// with 0 without starting or reaching an instance.
struct Help
{
    bool operator==(const Help&) const = default;
};
struct Version
{
    bool operator==(const Version&) const = default;
};
// A flag without its operand: the usage line for standard error; the process exits with 2.
struct Usage
{
    QString line;
    bool operator==(const Usage&) const = default;
};

using Mode = std::variant<RunApplication, RunTestFile, RunHandoffTool, RunHandoffMcp,
                          RunTestHandoff, RunRenderOverlay, RunRequest, Help, Version, Usage>;

inline constexpr int usageStatus = 2;

// arguments[0] is the program path. --help and --version count only as arguments[1], so a mode's
// own arguments keep their meaning ("--handoff-tool workspace --help"). Otherwise flags are
// whole arguments; the first flag of the fixed order
// --test-file, --handoff-tool, --handoff-mcp, --test-handoff, --render-overlay, --toggle,
// --command-toggle, --revert-last that occurs
// anywhere (position 0 included) decides, wherever the others stand. An operand is the argument
// right after the flag's first occurrence, taken literally even when it looks like a flag.
// Anything else is ignored. Usage lines are in the interface language.
Mode dispatch(const QStringList& arguments);

// The usage of every mode and the version, for --help; the product and version, for --version.
QString helpText();
QString versionText();

} // namespace CommandLine
