// Dispatch of the command line: flag order, literal operands, usage lines.
#include "app/shell/CommandLine.h"

#include <gtest/gtest.h>

using namespace CommandLine;

namespace {

std::string show(const Mode& mode)
{
    struct
    {
        std::string operator()(const RunApplication&) { return "application"; }
        std::string operator()(const RunTestFile& m) { return "test-file " + m.path.toStdString(); }
        std::string operator()(const RunHandoffTool& m)
        {
            return "handoff-tool [" + m.arguments.join(u'|').toStdString() + "]";
        }
        std::string operator()(const RunHandoffMcp& m)
        {
            return "handoff-mcp [" + m.arguments.join(u'|').toStdString() + "]";
        }
        std::string operator()(const RunTestHandoff& m)
        {
            return "test-handoff " + m.sentence.toStdString() + (m.bypass ? " bypass" : "");
        }
        std::string operator()(const RunRenderOverlay& m)
        {
            return "render-overlay " + m.folder.toStdString();
        }
        std::string operator()(const Usage& m) { return "usage " + m.line.toStdString(); }
    } visitor;
    return std::visit(visitor, mode);
}

} // namespace

TEST(CommandLine, DispatchesByFixedFlagOrder)
{
    const QString testFileUsage =
        QStringLiteral("사용법: Ombrix --test-file <16kHz mono 16bit WAV>");
    struct Case
    {
        QStringList arguments;
        Mode expected;
    };
    const Case cases[] = {
        {{"ombrix"}, RunApplication{}},
        {{}, RunApplication{}},
        {{"ombrix", "--verbose", "file.wav", "--test-files"}, RunApplication{}},
        {{"ombrix", "--test-file=a.wav"}, RunApplication{}},
        {{"ombrix", "--test-file", "a b.wav"}, RunTestFile{"a b.wav"}},
        {{"ombrix", "--test-file"}, Usage{testFileUsage}},
        // --test-file wins by order, not by position, and then lacks its operand.
        {{"ombrix", "--render-overlay", "out", "--test-file"}, Usage{testFileUsage}},
        {{"ombrix", "--render-overlay", "out", "--test-file", "x.wav"}, RunTestFile{"x.wav"}},
        // The operand is taken literally, even when it is a flag.
        {{"ombrix", "--test-file", "--render-overlay"}, RunTestFile{"--render-overlay"}},
        // Only the first occurrence counts.
        {{"ombrix", "--test-file", "first.wav", "--test-file", "second.wav"},
         RunTestFile{"first.wav"}},
        // Position 0 is searched too.
        {{"--test-file", "x.wav"}, RunTestFile{"x.wav"}},
        {{"ombrix", "--handoff-tool"}, RunHandoffTool{{}}},
        {{"ombrix", "x", "--handoff-tool", "app", "--test-handoff"},
         RunHandoffTool{{"app", "--test-handoff"}}},
        {{"ombrix", "--test-handoff", "s", "--handoff-mcp", "--test-approve", "deny"},
         RunHandoffMcp{{"--test-approve", "deny"}}},
        {{"ombrix", "--test-handoff", "--bypass"}, RunTestHandoff{"--bypass", true}},
        {{"ombrix", "--bypass", "--test-handoff", "열어 줘"}, RunTestHandoff{"열어 줘", true}},
        {{"ombrix", "--test-handoff", "열어 줘"}, RunTestHandoff{"열어 줘", false}},
        {{"ombrix", "--test-handoff"},
         Usage{"사용법: Ombrix --test-handoff \"<문장>\" [--bypass]"}},
        {{"ombrix", "--render-overlay", "out"}, RunRenderOverlay{"out"}},
        {{"ombrix", "--render-overlay"}, Usage{"사용법: Ombrix --render-overlay <폴더>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(show(dispatch(c.arguments)), show(c.expected));
    }
}
