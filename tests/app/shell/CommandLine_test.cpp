// Dispatch of the command line: flag order, literal operands, usage lines.
#include "app/shell/CommandLine.h"

#include "app/shell/Links.h"
#include "app/shell/StringsBundle.h"

#include <gtest/gtest.h>

using namespace CommandLine;

namespace {

// Feeds argument lists to the dispatcher and compares the mode it picks with the expected one.
// Both modes pass through the same text form first, so the comparison needs no equality operator
// on the modes and a failure prints something readable. Usage lines expected by the table are
// looked up with localized(), which frees the table from the interface language. The wording
// itself is pinned by the second test, which builds one Korean and one English bundle and reads
// the texts from them directly.
std::string show(const Mode& mode)
{
    // One overload for each mode. std::visit must be able to call the visitor with every
    // alternative of the variant, so a mode added without an overload here fails to compile
    // instead of going untested.
    struct
    {
        std::string operator()(const RunApplication&) { return "application"; }
        std::string operator()(const RunTestFile& m) { return "test-file " + m.path.toStdString(); }
        std::string operator()(const RunHandoffTool& m)
        {
            // The bars keep the argument boundaries visible: {"app", "--test-handoff"} becomes
            // "handoff-tool [app|--test-handoff]" and an empty list becomes "[]". A list holding a
            // single empty string would also read "[]", so this form cannot tell those two apart.
            return "handoff-tool [" + m.arguments.join(u'|').toStdString() + "]";
        }
        std::string operator()(const RunHandoffMcp& m)
        {
            return "handoff-mcp [" + m.arguments.join(u'|').toStdString() + "]";
        }
        std::string operator()(const RunTestHandoff& m)
        {
            // The flag is a word added at the end, so the sentence "--bypass" with the flag set
            // reads "test-handoff --bypass bypass".
            return "test-handoff " + m.sentence.toStdString() + (m.bypass ? " bypass" : "");
        }
        std::string operator()(const RunRenderOverlay& m)
        {
            return "render-overlay " + m.folder.toStdString();
        }
        std::string operator()(const RunRequest& m)
        {
            // The kind appears as its enumerator's number, so a failed comparison of two requests
            // shows numbers, not names.
            return "request " + std::to_string(int(m.kind));
        }
        std::string operator()(const Help&) { return "help"; }
        std::string operator()(const Version&) { return "version"; }
        std::string operator()(const Usage& m) { return "usage " + m.line.toStdString(); }
    } visitor;
    // The visitor is a named, non-const object because its call operators are not const.
    return std::visit(visitor, mode);
}

} // namespace

TEST(CommandLine, DispatchesByFixedFlagOrder)
{
    const QString testFileUsage = localized("cli.usageTestFile");
    struct Case
    {
        QStringList arguments;
        Mode expected;
    };
    // Flags match as whole arguments: "--test-files" and "--test-file=a.wav" both start the
    // application. The handoff tool and MCP modes take everything after their flag, even other
    // flags, and drop what stands before it, so "x" is lost from the row with "app". The sentence
    // mode looks for --bypass among all the arguments, before or after its own flag, and a
    // --bypass that is the operand counts as both sentence and flag.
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
        {{"ombrix", "--test-handoff"}, Usage{localized("cli.usageTestHandoff")}},
        {{"ombrix", "--render-overlay", "out"}, RunRenderOverlay{"out"}},
        {{"ombrix", "--render-overlay"}, Usage{localized("cli.usageRenderOverlay")}},
        // --help and --version only as the first argument, before any mode.
        {{"ombrix", "--help"}, Help{}},
        {{"ombrix", "--version"}, Version{}},
        {{"ombrix", "--help", "--test-file", "x.wav"}, Help{}},
        {{"ombrix", "--version", "--help"}, Version{}},
        {{"--help"}, RunApplication{}},
        {{"ombrix", "parlora://auth?code=1", "--help"}, RunApplication{}},
        {{"ombrix", "--handoff-tool", "workspace", "--help"},
         RunHandoffTool{{"workspace", "--help"}}},
        {{"ombrix", "--test-file", "--version"}, RunTestFile{"--version"}},
        {{"ombrix", "-h"}, RunApplication{}},
        // The requests to the running instance come after every mode with an operand.
        {{"ombrix", "--toggle"}, RunRequest{RunRequest::Kind::toggle}},
        {{"ombrix", "--revert-last", "--command-toggle"},
         RunRequest{RunRequest::Kind::commandToggle}},
        {{"ombrix", "--revert-last", "--toggle"}, RunRequest{RunRequest::Kind::toggle}},
        {{"ombrix", "--revert-last"}, RunRequest{RunRequest::Kind::revertLast}},
        {{"ombrix", "--toggle", "--render-overlay", "out"}, RunRenderOverlay{"out"}},
        {{"ombrix", "--test-file", "--toggle"}, RunTestFile{"--toggle"}},
        {{"ombrix", "--toggle=1"}, RunApplication{}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure by its arguments. The check below does not stop the loop, so
        // one run reports every row that differs.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(show(dispatch(c.arguments)), show(c.expected));
    }
}

// Usage lines, help and version in both interface languages: Korean as given, English in the
// same layout, the command as typed and the product's name.
TEST(CommandLine, TextsFollowTheInterfaceLanguage)
{
    // Bundles made for a named language, so these checks do not depend on the language the test
    // process runs in.
    const StringsBundle ko({QStringLiteral("ko")});
    const StringsBundle en({QStringLiteral("en")});
    EXPECT_EQ(ko.text("cli.usageTestFile"), "사용법: ombrix --test-file <16kHz mono 16bit WAV>");
    EXPECT_EQ(ko.text("cli.usageTestHandoff"),
              "사용법: ombrix --test-handoff \"<문장>\" [--bypass]");
    EXPECT_EQ(ko.text("cli.usageRenderOverlay"), "사용법: ombrix --render-overlay <폴더>");
    EXPECT_EQ(en.text("cli.usageTestFile"), "Usage: ombrix --test-file <16kHz mono 16bit WAV>");
    EXPECT_EQ(en.text("cli.usageTestHandoff"),
              "Usage: ombrix --test-handoff \"<sentence>\" [--bypass]");
    EXPECT_EQ(en.text("cli.usageRenderOverlay"), "Usage: ombrix --render-overlay <folder>");
    for (const StringsBundle* bundle : {&ko, &en}) {
        const QString help = bundle->text("cli.help");
        // The bundle returns the raw pattern, so its %1 is still in place here. The filled form is
        // checked at the end through helpText().
        EXPECT_TRUE(help.startsWith(u"Parlora %1")) << help.toStdString();
        // Each mode must follow the command name directly. The match is on a prefix, so for
        // --test-handoff the operand's layout is left to the usage line above.
        for (const char* mode : {"--test-file <16kHz mono 16bit WAV>", "--test-handoff",
                                 "--handoff-mcp", "--handoff-tool", "--render-overlay", "--toggle",
                                 "--command-toggle", "--revert-last", "--help", "--version"})
            EXPECT_TRUE(help.contains(QStringLiteral("ombrix ") + QString::fromLatin1(mode)))
                << mode;
        // The search is case-sensitive: the command typed in lower case passes, while a
        // capitalised form used as a product name fails.
        EXPECT_FALSE(help.contains(u"Ombrix"));
        // Messages about the display and the running instance open with the product's name in both
        // languages.
        for (const char* key : {"app.noDisplay", "app.displayUnreachable", "app.waylandUnreachable",
                                "app.notForwarded", "cli.notRunning", "cli.requestFailed"})
            EXPECT_TRUE(bundle->text(key).startsWith(u"Parlora")) << key;
    }
    // The expected text is built from Links::version(), so a new version number needs no change
    // here.
    EXPECT_EQ(versionText(), QStringLiteral("Parlora ") + Links::version());
    EXPECT_TRUE(helpText().startsWith(versionText()));
}
