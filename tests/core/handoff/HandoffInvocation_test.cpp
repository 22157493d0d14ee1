/*
 * Fixes what is handed to the agent's command line and how its output is read. Machine labels
 * shape the list of allowed tools; that list and the MCP config text then go into the argument
 * vector, while the environment and the wrapper script are built separately. After the run, output
 * and exit code together become a short answer or nothing. Order matters in most of these results,
 * so the tests compare whole lists and strings.
 */
#include "core/handoff/HandoffInvocation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(HandoffInvocation, AllowedToolsBuiltInListAndOverride)
{
    const QStringList plain = Handoff::allowedTools(std::nullopt, {});
    // 36 plexo entries at indexes 0 to 35, then three qv entries and Agent. A change to the
    // built-in list moves these numbers and the ones below.
    ASSERT_EQ(plain.size(), 40);
    EXPECT_EQ(plain.first(), "Bash(plexo agent list:*)");
    EXPECT_EQ(plain[35], "Bash(plexo pane close:*)");
    EXPECT_EQ(plain.mid(36),
              QStringList({"Bash(qv app:*)", "Bash(qv workspace:*)", "Bash(qv vocab:*)", "Agent"}));

    const QStringList two = Handoff::allowedTools(std::nullopt, {"build-01", "-evil", "mini"});
    // Each accepted label adds 13 entries between the plexo and the qv ones: 36 to 48 for
    // build-01, 49 to 61 for mini, then the last four, 66 in all. "-evil" adds nothing because it
    // starts with a hyphen.
    ASSERT_EQ(two.size(), 66);
    EXPECT_EQ(two[36], "Bash(plexo --machine build-01 agent list:*)");
    EXPECT_EQ(two[48], "Bash(plexo --machine build-01 tab focus:*)");
    EXPECT_EQ(two[49], "Bash(plexo --machine mini agent list:*)");
    EXPECT_EQ(two.last(), "Agent");

    // A blank override counts as none. A real one is trimmed and kept as a single element, and it
    // replaces the whole list, machine entries included.
    EXPECT_EQ(Handoff::allowedTools(QString(" \n\t"), {}).size(), 40);
    EXPECT_EQ(Handoff::allowedTools(QString("  Bash(git:*) Read \n"), {"x"}),
              QStringList{"Bash(git:*) Read"});
}

TEST(HandoffInvocation, SafeLabels)
{
    // A label is pasted into patterns such as Bash(plexo --machine build-01 agent list:*), where a
    // blank or colon would change the pattern and a leading hyphen would look like an option. A
    // hyphen at the end is fine.
    for (const char* label : {"build-01", "Mac.mini_2", "a-b-"})
        EXPECT_TRUE(Handoff::isSafeLabel(label)) << label;
    for (const char* label : {"", "-x", "a b", "a/b", "a:b", "서버", "caf\u00e9", "a;rm"})
        EXPECT_FALSE(Handoff::isSafeLabel(QString::fromUtf8(label))) << label;
    EXPECT_TRUE(Handoff::remoteTools({"a b", "-x", ""}).isEmpty());
}

TEST(HandoffInvocation, NormalVectorHasEveryOptionInOrderAndTheSentenceLast)
{
    const QStringList allowed = Handoff::allowedTools(std::nullopt, {});
    const QStringList args = Handoff::arguments("-rf 지워", "opus", allowed, "{cfg}", "PROMPT");
    // 4 leading arguments, the 40 tools and 18 more.
    ASSERT_EQ(args.size(), 62);
    EXPECT_EQ(args.mid(0, 4), QStringList({"-p", "--model", "opus", "--allowedTools"}));
    EXPECT_EQ(args.mid(4, 40), allowed);
    // The sentence comes after "--", so a text starting with "-rf" is not taken for options.
    // mcp__qv__approve is built from the server key qv in mcpConfig and the tool name approve that
    // the approval server lists, so the three have to change together.
    EXPECT_EQ(args.mid(44),
              QStringList({"--disallowedTools", "Bash(plexo * --env *)", "Bash(plexo * --env=*)",
                           "Bash(plexo workspace close * --group*)",
                           "Bash(plexo workspace close --group*)", "--mcp-config", "{cfg}",
                           "--permission-prompt-tool", "mcp__qv__approve", "--append-system-prompt",
                           "PROMPT", "--output-format", "json", "--no-session-persistence",
                           "--setting-sources", "", "--", "-rf 지워"}));
}

TEST(HandoffInvocation, BypassVectorSkipsPermissionsAndCarriesNoToolLists)
{
    // Here too "--" keeps a spoken "--help" from being read as an option.
    EXPECT_EQ(Handoff::bypassArguments("--help", "sonnet", "PROMPT"),
              QStringList({"-p", "--model", "sonnet", "--dangerously-skip-permissions",
                           "--append-system-prompt", "PROMPT", "--output-format", "json", "--",
                           "--help"}));
}

TEST(HandoffInvocation, McpConfigIsCanonicalJson)
{
    // Compact, with sorted keys, so the same input gives the same text. The second case adds two
    // arguments for the test answer and escapes the quotes in the path.
    EXPECT_EQ(
        Handoff::mcpConfig("/usr/lib/ombrix/ombrix", std::nullopt),
        R"({"mcpServers":{"qv":{"args":["--handoff-mcp"],"command":"/usr/lib/ombrix/ombrix","timeout":90000}}})");
    EXPECT_EQ(
        Handoff::mcpConfig("/opt/a \"b\"/ombrix", QString("deny")),
        R"({"mcpServers":{"qv":{"args":["--handoff-mcp","--test-approve","deny"],"command":"/opt/a \"b\"/ombrix","timeout":90000}}})");
}

TEST(HandoffInvocation, SearchDirsAndEnvironment)
{
    // The given directory comes first, then the two defaults. If it is one of the defaults, it
    // moves to the front and is not listed twice.
    EXPECT_EQ(Handoff::searchDirs(std::nullopt, "/home/u"),
              QStringList({"/usr/local/bin", "/home/u/.local/bin"}));
    EXPECT_EQ(Handoff::searchDirs(QString("/usr/local/bin"), "/home/u"),
              QStringList({"/usr/local/bin", "/home/u/.local/bin"}));
    EXPECT_EQ(Handoff::searchDirs(QString("/home/u/.local/bin"), "/home/u"),
              QStringList({"/home/u/.local/bin", "/usr/local/bin"}));

    // Names starting with PLEXO_ are dropped, even the bare prefix, and so are CLAUDECODE and
    // CLAUDE_CODE_ENTRYPOINT. CLAUDE alone and the lower-case plexo_lower stay, so case matters
    // and a shorter name is not enough.
    const QMap<QString, QString> base{{"PLEXO_SOCKET", "s"},     {"PLEXO_", "x"},
                                      {"CLAUDECODE", "1"},       {"CLAUDE_CODE_ENTRYPOINT", "c"},
                                      {"CLAUDE", "kept"},        {"plexo_lower", "kept"},
                                      {"PATH", "/usr/bin:/bin"}, {"LANG", "ko_KR.UTF-8"}};
    const auto env =
        Handoff::environment(base, QString("/opt/cli"), "/home/u", {"/prefix", "/work/bin"});
    EXPECT_EQ(env.keys(), QStringList({"CLAUDE", "LANG", "PATH", "plexo_lower"}));
    // The prefix directories win, then the search directories, then the inherited PATH.
    EXPECT_EQ(env["PATH"],
              "/prefix:/work/bin:/opt/cli:/usr/local/bin:/home/u/.local/bin:/usr/bin:/bin");

    const auto bare = Handoff::environment({}, std::nullopt, "/h", {});
    // Without an inherited PATH, four system directories take its place, so the usual tools can
    // still be found.
    EXPECT_EQ(bare["PATH"], "/usr/local/bin:/h/.local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
}

TEST(HandoffInvocation, QvScriptEscapesWhatTheShellWouldExpand)
{
    EXPECT_EQ(Handoff::qvScript("/usr/bin/ombrix"),
              "#!/bin/sh\nexec \"/usr/bin/ombrix\" --handoff-tool \"$@\"\n");
    EXPECT_EQ(Handoff::qvScript(R"(/a"b$c`d\e/ombrix)"),
              "#!/bin/sh\nexec \"/a\\\"b\\$c\\`d\\\\e/ombrix\" --handoff-tool \"$@\"\n");
}

TEST(HandoffInvocation, ParseResultTable)
{
    // Longer than the 80 characters an answer may have: 79 of them and the ellipsis remain.
    const QString hundred(100, u'가');
    struct Case
    {
        const char* name;
        QByteArray output;
        int exitCode;
        // nullopt means that there is no answer to show. A non-zero exit code wins over valid
        // output, and is_error counts only as a real true, so the text "yes" does not make an
        // error. Markdown marks are removed, and a line break becomes a blank.
        std::optional<QString> expected;
    } cases[] = {
        {"an answer", R"({"is_error":false,"result":"**패널**을\n`닫았어요`"})", 0,
         QString("패널을 닫았어요")},
        {"no is_error", R"({"result":"네"})", 0, QString("네")},
        {"is_error of another type", R"({"is_error":"yes","result":"네"})", 0, QString("네")},
        {"exit 1 with a valid answer", R"({"is_error":false,"result":"네"})", 1, std::nullopt},
        {"an error reply", R"({"is_error":true,"result":"Not logged in"})", 0, std::nullopt},
        {"a number", R"({"result":5})", 0, std::nullopt},
        {"blank", R"({"result":" \n "})", 0, std::nullopt},
        {"no result", R"({})", 0, std::nullopt},
        {"not an object", R"(["네"])", 0, std::nullopt},
        {"not JSON", "Error: unknown option", 0, std::nullopt},
        {"100 characters", QByteArray(R"({"result":")") + hundred.toUtf8() + QByteArray(R"("})"), 0,
         QString(79, u'가') + QChar(0x2026)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Handoff::parseResult(c.output, c.exitCode), c.expected) << c.name;
}

TEST(HandoffInvocation, MachineListParsers)
{
    const QByteArray list = R"([
        {"label":"build-01","enabled":true,"target":"me@build"},
        {"label":"off","enabled":false,"target":"x"},
        {"label":"missing","target":"y"},
        {"label":"-bad","enabled":true,"target":"z"},
        {"label":"","enabled":true},
        {"label":"build-01","enabled":true,"target":"me@build2"},
        {"label":"mini","enabled":1,"target":"w"},
        {"label":"mac.mini","enabled":true}
    ])";
    // enabled must be a real true: the entry without it and the one with 1 are left out, as are
    // the unsafe and the empty label. A repeated label stays twice.
    EXPECT_EQ(Handoff::machineLabels(list), QStringList({"build-01", "build-01", "mac.mini"}));
    const auto targets = Handoff::machineTargets(list);
    // With a repeated label the later target replaces the earlier one.
    EXPECT_EQ(targets.value("build-01"), "me@build2");
    EXPECT_EQ(targets.value("-bad"), "z"); // targets do not check labels
    // build-01, off, missing, -bad and mini: enabled is not looked at here, so the disabled
    // machine is included.
    EXPECT_EQ(targets.size(), 5);          // entries without a string target are left out
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"label":"a"})"),
                                  QByteArray(R"([1,{"label":"a","enabled":true}])")}) {
        // One element that is no object spoils the list, so the valid entry after the 1 is not
        // used either.
        EXPECT_TRUE(Handoff::machineLabels(bad).isEmpty()) << bad.constData();
        EXPECT_TRUE(Handoff::machineTargets(bad).isEmpty()) << bad.constData();
    }
}

} // namespace
