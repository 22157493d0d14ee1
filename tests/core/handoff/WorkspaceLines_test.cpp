/*
 * The lines that tell the user what a workspace switch would do, or why it failed, are compared
 * here with their full Korean wording. Key strokes are first turned into glyphs; the dry run puts
 * such strokes together with sidebar, target and position into five lines, and the outcome lines
 * name the target and what exists on its machine.
 */
#include "core/handoff/WorkspaceLines.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkspaceLines, DescribesKeysWithModifierGlyphs)
{
    // Modifiers come in the order ⌃⌥⇧⌘. A code that has no name here is shown as "key" and its
    // number, even if PlexoKeys can parse a name for it, as with 96 for f5.
    struct Case
    {
        KeyStroke key;
        const char* text;
    } cases[] = {
        {{11, true}, "⌃b"},
        {{13}, "w"},
        {{125}, "↓"},
        {{36}, "Enter"},
        {{0, true, true, true, true}, "⌃⌥⇧⌘key0"},
        {{96, false, false, true}, "⇧key96"},
        {{53}, "Esc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkspaceLines::describe(c.key), QString::fromUtf8(c.text)) << c.text;
}

TEST(WorkspaceLines, DryRunWithAndWithoutAKnownPosition)
{
    WorkspaceLines::DryRun run;
    run.sidebar = {{std::nullopt, "w1", "web"},
                   {std::nullopt, "w2", "api"},
                   {QString("studio"), "s1", "api"},
                   {QString("studio"), "s2", "docs"}};
    run.targetIndex = 3;
    run.hostHint = QString("studio");
    // From 0 to 3 in a list of four is one step up round the end, against three down, hence the
    // single ↑ below.
    run.current = 0;
    run.title = QString("laptop: web");
    run.frontIsTerminal = true;
    run.canSendKeys = true;
    run.bindings = *PlexoKeys::bindings(std::nullopt);
    EXPECT_EQ(WorkspaceLines::dryRun(run),
              (QStringList{"길: 키 입력",
                           "사이드바 추정: 0:local/web 1:local/api 2:studio/api 3:studio/docs",
                           "목표: 3 studio의 docs, 호스트 확인: studio, 지금: 0, 제목: laptop: "
                           "web, 맨 앞 터미널: true, 권한: true",
                           "보낼 키: ⌃b w ↑ Enter", "(dry-run) 키를 보내지 않았어요."}));

    // Without a current position the steps cannot be counted, so the plan is one step down per
    // round, at most 4 times, as many as the sidebar has entries. The key line is printed even
    // though direct focus is chosen.
    run.direct = true;
    run.targetIndex = 1;
    run.hostHint.reset();
    run.current.reset();
    run.title.reset();
    run.frontIsTerminal = false;
    run.canSendKeys = false;
    const QStringList lines = WorkspaceLines::dryRun(run);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "길: plexo workspace focus w2(키 없음)");
    EXPECT_EQ(lines[2], "목표: 1 이 컴퓨터의 api, 호스트 확인: -, 지금: 모름, 제목: -, "
                        "맨 앞 터미널: false, 권한: false");
    EXPECT_EQ(lines[3], "보낼 키: 지금 위치를 몰라 한 칸씩(⌃b w ↓ Enter)을 최대 4번");
}

TEST(WorkspaceLines, OutcomeLinesNameTheTargetAndWhatExists)
{
    // Names holding %1 or %2 must come out unchanged; chained QString::arg calls would put a later
    // argument into them. Only workspaces of the asked machine are listed.
    const QList<SidebarWorkspace> sidebar{{std::nullopt, "w1", "web"},
                                          {QString("studio"), "s1", "api"},
                                          {std::nullopt, "w2", "%1 docs"}};
    EXPECT_EQ(WorkspaceLines::notFound(std::nullopt, "zzz", sidebar),
              "이 컴퓨터에서 워크스페이스 zzz를 찾지 못했어요(있는 것: web, %1 docs).");
    EXPECT_EQ(WorkspaceLines::notFound(QString("studio"), "%2", sidebar),
              "studio에서 워크스페이스 %2를 찾지 못했어요(있는 것: api).");
    EXPECT_EQ(WorkspaceLines::machineNotEnabled("nas", {"studio", "build"}),
              "머신 nas을 찾지 못했어요(켜진 머신: studio, build).");
    EXPECT_EQ(WorkspaceLines::notATerminal(QString()),
              "터미널이 맨 앞이 아니라 키를 보내지 않았어요(맨 앞: -).");
    EXPECT_EQ(WorkspaceLines::notReached("이 컴퓨터의 web", "%1"),
              "이 컴퓨터의 web(으)로 옮기지 못했어요(마지막 제목: %1).");
}

} // namespace
