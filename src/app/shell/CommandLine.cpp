#include "app/shell/CommandLine.h"

namespace CommandLine {

namespace {

const QString testFileUsage = QStringLiteral("사용법: Ombrix --test-file <16kHz mono 16bit WAV>");
const QString testHandoffUsage =
    QStringLiteral("사용법: Ombrix --test-handoff \"<문장>\" [--bypass]");
const QString renderOverlayUsage = QStringLiteral("사용법: Ombrix --render-overlay <폴더>");

} // namespace

Mode dispatch(const QStringList& arguments)
{
    const auto operandOf = [&](qsizetype flagAt) -> std::optional<QString> {
        if (flagAt + 1 < arguments.size())
            return arguments.at(flagAt + 1);
        return std::nullopt;
    };

    if (const qsizetype at = arguments.indexOf(u"--test-file"); at >= 0) {
        if (auto path = operandOf(at))
            return RunTestFile{*path};
        return Usage{testFileUsage};
    }
    if (const qsizetype at = arguments.indexOf(u"--handoff-tool"); at >= 0)
        return RunHandoffTool{arguments.mid(at + 1)};
    if (const qsizetype at = arguments.indexOf(u"--handoff-mcp"); at >= 0)
        return RunHandoffMcp{arguments.mid(at + 1)};
    if (const qsizetype at = arguments.indexOf(u"--test-handoff"); at >= 0) {
        if (auto sentence = operandOf(at))
            return RunTestHandoff{*sentence, arguments.contains(u"--bypass")};
        return Usage{testHandoffUsage};
    }
    if (const qsizetype at = arguments.indexOf(u"--render-overlay"); at >= 0) {
        if (auto folder = operandOf(at))
            return RunRenderOverlay{*folder};
        return Usage{renderOverlayUsage};
    }
    return RunApplication{};
}

} // namespace CommandLine
