/*
 * Runs the qv command line in-process against a desk that records application starts, activations
 * and links instead of performing them. run() captures the printed lines and returns the exit
 * status, and the tests then compare the status, the text and the desk's records. Status 0 means
 * done, 1 means the request could not be met and 2 a malformed command line. The desk lives
 * through a whole test, so its records add up over several runs, while the captured lines are
 * those of the latest run.
 */
#include "app/helper/HandoffTool.h"

#include "RecordingHelperDesk.h"
#include "TestFiles.h"
#include "core/vocab/ProjectVocabLink.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HandoffToolTest : public ::testing::Test
{
protected:
    int run(const QStringList& args, const QString& cwd = QDir::currentPath())
    {
        out.clear();
        err.clear();
        ToolOutput output{[this](const QString& line) { out << line; },
                          [this](const QString& line) { err << line; }};
        // Built anew for each run, so only the desk carries anything over. The given folder is
        // what relative paths of the vocab command are resolved against.
        return HandoffTool(desk, m_plexo, output, {cwd, QStringLiteral("/nonexistent")}).run(args);
    }

    RecordingHelperDesk desk;
    QStringList out, err;

private:
    // Needed to construct the tool; no test of this class issues the workspace command.
    PlexoCli m_plexo;
};

TEST_F(HandoffToolTest, MalformedCommandLinesGiveTheGeneralUsage)
{
    // The last case shows that command names are case-sensitive, unlike the application names
    // matched further down.
    for (const QStringList& args : {QStringList{}, QStringList{"app"}, QStringList{"app", "a", "b"},
                                    QStringList{"open", "x"}, QStringList{"App", "Files"}}) {
        EXPECT_EQ(run(args), 2) << args.join(' ').toStdString();
        // The general usage goes to the error stream, and normal output stays empty.
        EXPECT_EQ(err, QStringList{HandoffTool::usage});
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_EQ(HandoffTool::usage,
              "사용법: qv app \"<앱 이름>\" | qv workspace [--machine <라벨|local>] "
              "<워크스페이스> [--dry-run] | qv vocab [경로|--current]");
}

TEST_F(HandoffToolTest, AppBringsARunningApplicationForward)
{
    const RunningApp files{10, "org.gnome.Nautilus", "Files"};
    const RunningApp editor{11, "org.gnome.TextEditor", "Text Editor"};
    const RunningApp hexEditor{12, "org.gnome.GHex", "Hex Editor"};
    const RunningApp nameless{13, "mystery", ""};
    // Files is listed twice with identical data, and that must count as one match, not as an
    // ambiguity.
    desk.running = {files, editor, hexEditor, nameless, files};
    // This entry would match too, so the zero lookups checked below prove that the running
    // application settled the matter first.
    desk.installed = {{"files.desktop", "Files (installed)", {"files"}}};

    // Three tolerances in one argument: surrounding spaces, a different case and the ".app"
    // ending.
    EXPECT_EQ(run({"app", " files.app "}), 0);
    EXPECT_EQ(out, QStringList{"앞으로 가져왔어요: Files"});
    EXPECT_EQ(desk.activated, QList<RunningApp>{files});

    EXPECT_EQ(run({"app", "org.gnome.textEditor"}), 0);
    EXPECT_EQ(out, QStringList{"앞으로 가져왔어요: Text Editor"});

    // Matches part of the id "mystery". That application has no name to print, so the line repeats
    // what was typed.
    EXPECT_EQ(run({"app", "myst"}), 0);
    EXPECT_EQ(out, QStringList{"앞으로 가져왔어요: myst"});

    // Part of two names and equal to neither, so the tool asks for more precision instead of
    // picking one.
    EXPECT_EQ(run({"app", "editor"}), 1);
    EXPECT_EQ(out, QStringList{"여러 개라 못 골랐어요: Text Editor, Hex Editor"});
    EXPECT_EQ(run({"app", "e"}), 1); // the nameless one matches but is not listed
    EXPECT_EQ(out, QStringList{"여러 개라 못 골랐어요: Files, Text Editor, Hex Editor"});
    EXPECT_EQ(desk.installedLookups, 0);
    EXPECT_TRUE(desk.launched.isEmpty());

    // The window manager does not make it active: no success is claimed.
    desk.activationTaken = false;
    EXPECT_EQ(run({"app", "files"}), 1);
    EXPECT_EQ(out, QStringList{"앞으로 가져오지 못했어요: Files"});
    EXPECT_TRUE(desk.launched.isEmpty()) << "a running application is not started again";
}

TEST_F(HandoffToolTest, AppOpensAnInstalledApplicationWhenNoneRuns)
{
    // The repeated "Calculator" and the keywords are search terms only. Messages use the display
    // name.
    const InstalledApp calc{"org.gnome.Calculator.desktop",
                            "계산기",
                            {"org.gnome.Calculator", "계산기", "Calculator", "Calculator",
                             "calculation", "arithmetic"}};
    const InstalledApp chars{
        "org.gnome.Characters.desktop", "Characters", {"org.gnome.Characters", "Characters"}};
    desk.running = {{10, "org.gnome.Nautilus", "Files"}};
    desk.installed = {calc, chars};

    EXPECT_EQ(run({"app", "arithmetic"}), 0);
    EXPECT_EQ(out, QStringList{"열었어요: 계산기"});
    EXPECT_EQ(desk.launched, QList<InstalledApp>{calc});

    // Neither the id nor the name of the running Files contains a "c", so the search reaches the
    // installed ones. The calculator has several matching terms but is listed once.
    EXPECT_EQ(run({"app", "c"}), 1);
    EXPECT_EQ(out, QStringList{"여러 개라 못 골랐어요: 계산기, Characters"});

    EXPECT_EQ(run({"app", "Spreadsheet"}), 1);
    EXPECT_EQ(out, QStringList{"못 찾았어요: Spreadsheet"});

    // The desk's reason is not printed; the line names just the application.
    desk.launchFailure = "no such program";
    EXPECT_EQ(run({"app", "characters"}), 1);
    EXPECT_EQ(out, QStringList{"열지 못했어요: Characters"});
}

TEST_F(HandoffToolTest, BlankNameIsNotFoundWithoutListingInstalledApplications)
{
    // A trimmed blank is contained in any name, so it would match everything here if it were not
    // refused before the search.
    desk.running = {{10, "x", ""}};
    desk.installed = {{"a.desktop", "A", {"a"}}};
    EXPECT_EQ(run({"app", " \t"}), 1);
    // The name is echoed as typed, with its space and tab after the separating space.
    EXPECT_EQ(out, QStringList{"못 찾았어요:  \t"});
    EXPECT_EQ(desk.installedLookups, 0);
}

TEST_F(HandoffToolTest, VocabHandsTheFolderLinkToTheApplication)
{
    QTemporaryDir dir;
    // The space and the ampersand both have a meaning in links, so this folder name shows whether
    // the path is encoded properly.
    const QString project = dir.path() + "/my project&co";
    QDir().mkpath(project + "/src");
    testenv::writeFile(project + "/README", "x");

    EXPECT_EQ(run({"vocab", "."}, project + "/src"), 0);
    EXPECT_EQ(out, QStringList{"앱이 src 프로젝트 사전을 가져와요."});
    // From src this leads to src again and then up to the project. The path is resolved first, so
    // the message shows the real folder name and not "..".
    EXPECT_EQ(run({"vocab", "../src/.."}, project + "/src"), 0);
    EXPECT_EQ(out, QStringList{"앱이 my project&co 프로젝트 사전을 가져와요."});
    EXPECT_EQ(run({"vocab"}, project), 0);
    // Unlike the bare command, this sends a link without a path, which leaves it to the
    // application to work out the current folder.
    EXPECT_EQ(run({"vocab", "--current"}, project), 0);
    EXPECT_EQ(out, QStringList{"앱이 지금 작업 폴더의 프로젝트 사전을 가져와요."});
    ASSERT_EQ(desk.links.size(), 4);
    EXPECT_EQ(desk.links[0].scheme(), "parlora");
    EXPECT_EQ(desk.links[0].host(), "project-vocab");
    // Read back with the project's own link parser, so writing and reading are shown to agree.
    EXPECT_EQ(ProjectVocabLink::path(desk.links[0].toString(QUrl::FullyEncoded)), project + "/src");
    EXPECT_EQ(ProjectVocabLink::path(desk.links[1].toString(QUrl::FullyEncoded)), project);
    EXPECT_EQ(ProjectVocabLink::path(desk.links[2].toString(QUrl::FullyEncoded)), project);
    EXPECT_EQ(desk.links[3].toString(), "parlora://project-vocab");
}

TEST_F(HandoffToolTest, VocabRefusals)
{
    QTemporaryDir dir;
    testenv::writeFile(dir.path() + "/file.txt", "x");
    const QString usage = "사용법: qv vocab [경로|--current]";
    // Help counts only when it stands alone; next to another argument it is a usage error. The
    // "missing/.." case would shorten to an existing folder if treated as mere text, yet it is
    // refused because "missing" does not exist.
    struct Case
    {
        QStringList args;
        int status;
        QString line;
    } cases[] = {
        {{"vocab", "--help"}, 0, usage},
        {{"vocab", "a", "b"}, 2, usage},
        {{"vocab", "--current", "--help"}, 2, usage},
        {{"vocab", "file.txt"}, 1, "폴더가 아니에요: file.txt"},
        {{"vocab", dir.path() + "/missing/.."},
         1,
         "폴더가 아니에요: " + dir.path() + "/missing/.."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args, dir.path()), c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(out, QStringList{c.line});
        // Here the usage is normal output, even with status 2.
        EXPECT_TRUE(err.isEmpty());
    }
    EXPECT_TRUE(desk.links.isEmpty());

    desk.linkTaken = false;
    EXPECT_EQ(run({"vocab", "."}, dir.path()), 1);
    EXPECT_EQ(out, QStringList{"앱에 넘기지 못했어요."});
}

} // namespace
