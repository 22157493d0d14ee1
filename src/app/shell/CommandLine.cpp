/*
 * Turns the argument list into one Mode value by testing flags in a fixed order and returning at
 * the first match. It runs nothing itself: the caller acts on the returned alternative, and usage,
 * help and version texts come from the localized strings.
 */
#include "app/shell/CommandLine.h"

#include "app/shell/Links.h"
#include "app/shell/StringsBundle.h"

namespace CommandLine {

Mode dispatch(const QStringList& arguments)
{
    // value(1) yields an empty string when there is no such argument, so a bare start falls
    // through.
    if (arguments.value(1) == u"--help")
        return Help{};
    if (arguments.value(1) == u"--version")
        return Version{};
    const auto operandOf = [&](qsizetype flagAt) -> std::optional<QString> {
        if (flagAt + 1 < arguments.size())
            return arguments.at(flagAt + 1);
        return std::nullopt;
    };

    // A missing operand ends here with the usage line; later flags are not tried, so "--toggle
    // --test-file" does not toggle.
    if (const qsizetype at = arguments.indexOf(u"--test-file"); at >= 0) {
        if (auto path = operandOf(at))
            return RunTestFile{*path};
        return Usage{localized("cli.usageTestFile")};
    }
    // Everything after the flag is passed on unparsed, and the list is empty when the flag comes
    // last.
    if (const qsizetype at = arguments.indexOf(u"--handoff-tool"); at >= 0)
        return RunHandoffTool{arguments.mid(at + 1)};
    if (const qsizetype at = arguments.indexOf(u"--handoff-mcp"); at >= 0)
        return RunHandoffMcp{arguments.mid(at + 1)};
    if (const qsizetype at = arguments.indexOf(u"--test-handoff"); at >= 0) {
        // "--test-handoff --bypass" gives the sentence "--bypass" and also sets bypass, since
        // contains() searches the whole list.
        if (auto sentence = operandOf(at))
            return RunTestHandoff{*sentence, arguments.contains(u"--bypass")};
        return Usage{localized("cli.usageTestHandoff")};
    }
    if (const qsizetype at = arguments.indexOf(u"--render-overlay"); at >= 0) {
        if (auto folder = operandOf(at))
            return RunRenderOverlay{*folder};
        return Usage{localized("cli.usageRenderOverlay")};
    }
    if (arguments.contains(u"--toggle"))
        return RunRequest{RunRequest::Kind::toggle};
    if (arguments.contains(u"--command-toggle"))
        return RunRequest{RunRequest::Kind::commandToggle};
    if (arguments.contains(u"--revert-last"))
        return RunRequest{RunRequest::Kind::revertLast};
    return RunApplication{};
}

QString helpText()
{
    return localized("cli.help", Links::version());
}

QString versionText()
{
    return localized("cli.version", Links::version());
}

} // namespace CommandLine
