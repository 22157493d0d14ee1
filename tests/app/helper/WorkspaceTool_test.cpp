/*
 * Exercises the workspace switcher with a fake multiplexer that answers from a fixture file and a
 * desktop that records keys instead of sending them. The switcher has two ways to a target: the
 * multiplexer's focus command for a local workspace while the window title shows this computer,
 * and otherwise keys typed into the terminal's picker. On the key path the window title, read back
 * after Enter, tells whether the target was reached. Fixtures and desk state must be set before
 * run(), which writes the fixtures to disk and then runs the tool.
 */
#include "app/helper/WorkspaceTool.h"

#include "FakeAgentDesk.h"
#include "RecordingHelperDesk.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const RunningApp terminalApp{100, QStringLiteral("xterm"), QStringLiteral("XTerm")};
const RunningApp editorApp{200, QStringLiteral("org.gnome.TextEditor"),
                           QStringLiteral("Text Editor")};

// Builds the multiplexer's reply to a workspace listing. Numbers count from 1 in the order given,
// while the positions the tool reports count from 0.
QByteArray list(std::initializer_list<std::pair<const char*, const char*>> workspaces)
{
    QJsonArray array;
    int number = 1;
    for (const auto& [id, label] : workspaces)
        array.append(QJsonObject{{"workspace_id", id}, {"label", label}, {"number", number++}});
    return QJsonDocument(QJsonObject{{"result", QJsonObject{{"workspaces", array}}}}).toJson();
}

// The tool against the fake multiplexer on the search path and the recording desktop.
class WorkspaceToolTest : public ::testing::Test
{
protected:
    // The sidebar used by most tests follows from these fixtures: local web, api and docs are 0 to
    // 2, studio's api is 3, and build's api and ci are 4 and 5. The label "api" occurs in three
    // places on purpose, and the machine that is off contributes no entry.
    WorkspaceToolTest()
    {
        QDir().mkpath(m_dir.path() + "/bin");
        // Linked under the real command's name, so the tool finds it through the search path.
        QFile::link(testenv::handoffPeer("fake-plexo"), m_dir.path() + "/bin/plexo");
        fixture("workspace list", list({{"w1", "web"}, {"w2", "api"}, {"w3", "docs"}}));
        fixture("machine list --json",
                R"([{"label":"studio","enabled":true,"target":"me@studio.lan"},
                    {"label":"build","enabled":true,"target":"build-box"},
                    {"label":"off","enabled":false,"target":"off"}])");
        fixture("--machine studio workspace list", list({{"s1", "api"}}));
        fixture("--machine build workspace list", list({{"b1", "api"}, {"b2", "ci"}}));
        desk.front = terminalApp;
    }

    // The key is the argument list joined by spaces. Setting the same key again replaces the
    // earlier answer, which tests use to turn a success into a failure.
    void fixture(const QString& args, const QByteArray& stdoutText, int status = 0)
    {
        m_fixtures.insert(
            args, QJsonObject{{"stdout", QString::fromUtf8(stdoutText)}, {"status", status}});
    }
    // The reply that tells which local workspace is in focus. It gives the tool its starting
    // position when the title shows this computer.
    void snapshot(const char* focused)
    {
        fixture(
            "api snapshot",
            QJsonDocument(
                QJsonObject{{"result", QJsonObject{{"snapshot", QJsonObject{{"focused_workspace_id",
                                                                             focused}}}}}})
                .toJson());
    }

    int run(const QStringList& args, std::chrono::milliseconds limit = 10s)
    {
        // Written at each run, so a fixture changed between two runs of a test takes effect.
        testenv::writeFile(m_dir.path() + "/fixtures.json", QJsonDocument(m_fixtures).toJson());
        // The test's own folder comes first in PATH, so an installed multiplexer cannot be picked
        // up instead of the fake.
        QMap<QString, QString> env{
            {"PATH", m_dir.path() + "/bin:/usr/bin:/bin"},
            {"FAKE_PLEXO_FIXTURES", m_dir.path() + "/fixtures.json"},
            {"FAKE_PLEXO_RECORD", m_dir.path() + "/calls"},
        };
        if (hang)
            env.insert("FAKE_PLEXO_HANG", "1");
        const PlexoCli plexo(limit, env);
        // Only the normal output is cleared. Errors pile up over the runs, so one check at the end
        // of a test covers them all.
        out.clear();
        ToolOutput output{[this](const QString& line) { out << line; },
                          [this](const QString& line) { err << line; }};
        // The config file does not exist until writeConfig() creates it; without it the default
        // keys apply.
        return WorkspaceTool(desk, plexo, output, m_dir.path() + "/config.toml").run(args);
    }

    // The record holds one JSON array of arguments per line. Nothing here empties it between runs,
    // so the result covers the test so far.
    QStringList calls() const
    {
        QStringList lines;
        for (const QByteArray& line : testenv::readFile(m_dir.path() + "/calls").split('\n'))
            if (!line.isEmpty()) {
                QStringList args;
                for (const QJsonValue& a : QJsonDocument::fromJson(line).array())
                    args << a.toString();
                lines << args.join(u' ');
            }
        return lines;
    }
    bool focusCalled() const
    {
        // Kept in a variable because both iterators must come from the same list; two separate
        // calls would give ends of different lists.
        const QStringList made = calls();
        return std::any_of(made.cbegin(), made.cend(),
                           [](const QString& c) { return c.startsWith("workspace focus"); });
    }
    void writeConfig(const QByteArray& toml)
    {
        testenv::writeFile(m_dir.path() + "/config.toml", toml);
    }

    RecordingHelperDesk desk;
    QStringList out, err;
    bool hang = false;

private:
    QTemporaryDir m_dir;
    QJsonObject m_fixtures;
};

// The keys expected with the default settings: the prefix with Control, the key that opens the
// picker, the two directions and the confirmation.
const KeyStroke ctrlB{11, true}, w{13}, up{126}, down{125}, enter{36};

TEST_F(WorkspaceToolTest, UsageAndArguments)
{
    const QString usage =
        "사용법: qv workspace [--machine <라벨|local>] <워크스페이스> [--dry-run]";
    // A lone "--machine" has no value after it and is taken as a workspace name, hence the "not
    // found" line. With one value it lacks a workspace and is a usage error. A machine that is
    // switched off is treated like an unknown one and left out of the suggestions, and a named
    // machine limits the search to its own workspaces.
    struct Case
    {
        QStringList args;
        int status;
        QString line;
    } cases[] = {
        {{"--help"}, 0, usage},
        {{"--help", "--dry-run"}, 0, usage},
        {{}, 2, usage},
        {{"web", "api"}, 2, usage},
        {{"--machine", "studio"}, 2, usage},
        {{"--machine"},
         1,
         "이 컴퓨터에서 워크스페이스 --machine를 찾지 못했어요(있는 것: web, "
         "api, docs)."},
        {{"--machine", "nas", "web"}, 1, "머신 nas을 찾지 못했어요(켜진 머신: studio, build)."},
        {{"--machine", "off", "web"}, 1, "머신 off을 찾지 못했어요(켜진 머신: studio, build)."},
        {{"--machine", "build", "zzz"},
         1,
         "build에서 워크스페이스 zzz를 찾지 못했어요(있는 것: api, ci)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(out, QStringList{c.line}) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(err.isEmpty());
    EXPECT_TRUE(desk.keys.isEmpty());
}

TEST_F(WorkspaceToolTest, DryRunReportsWithoutSendingOrFocusing)
{
    // Neither a terminal in front nor keys possible: the report is still given.
    desk.front = editorApp;
    desk.keysPossible = false;
    desk.title = "laptop: web";
    // Puts the starting point at entry 0, so the report can give the exact way to entry 2: two
    // steps down.
    snapshot("w1");
    // The word for this computer is accepted in any case.
    EXPECT_EQ(run({"--dry-run", "--machine", "LOCAL", "docs"}), 0);
    EXPECT_EQ(out, (QStringList{"길: plexo workspace focus w3(키 없음)",
                                "사이드바 추정: 0:local/web 1:local/api 2:local/docs 3:studio/api "
                                "4:build/api 5:build/ci",
                                "목표: 2 이 컴퓨터의 docs, 호스트 확인: -, 지금: 0, 제목: laptop: "
                                "web, 맨 앞 터미널: false, 권한: false",
                                "보낼 키: ⌃b w ↓ ↓ Enter", "(dry-run) 키를 보내지 않았어요."}));
    EXPECT_TRUE(desk.keys.isEmpty());
    EXPECT_FALSE(focusCalled());

    // A remote label that two machines carry is checked against the machine's host.
    desk.title = "studio: web";
    // The title now names another machine, so the local snapshot says nothing about where the
    // picker stands. The plan becomes single steps, at most one for each of the six entries.
    EXPECT_EQ(run({"--machine", "build", "api", "--dry-run"}), 0);
    EXPECT_EQ(out.value(2), "목표: 4 build의 api, 호스트 확인: build-box, 지금: 모름, 제목: "
                            "studio: web, 맨 앞 터미널: false, 권한: false");
    EXPECT_EQ(out.value(3), "보낼 키: 지금 위치를 몰라 한 칸씩(⌃b w ↓ Enter)을 최대 6번");
}

TEST_F(WorkspaceToolTest, AlreadyOnTheTargetSendsNothing)
{
    // The text after the label does not prevent recognition.
    desk.title = "laptop: api — plexo";
    // The dry run ends at the same point with the same line, since there is no way to report.
    for (const QStringList& args : {QStringList{"api"}, QStringList{"api", "--dry-run"}}) {
        EXPECT_EQ(run(args), 0);
        EXPECT_EQ(out, QStringList{"이미 이 컴퓨터의 api 화면이에요."});
    }
    // The host is shown here and not the machine's label, because "api" alone would not tell build
    // from studio.
    desk.title = "build-box: api";
    EXPECT_EQ(run({"--machine", "build", "api"}), 0);
    EXPECT_EQ(out, QStringList{"이미 build의 api 화면이에요."});
    EXPECT_TRUE(desk.keys.isEmpty());
}

TEST_F(WorkspaceToolTest, LocalTargetOnThisComputersMultiplexerUsesTheFocusCommand)
{
    // The capital letter checks that the host name is compared without regard to case.
    desk.title = "Laptop: web";
    fixture("workspace focus w3", "");
    // The title still says "web" afterwards: on this path the command's exit status decides, not
    // the title.
    EXPECT_EQ(run({"docs"}), 0);
    EXPECT_EQ(out, QStringList{"이 컴퓨터의 docs(으)로 옮겼어요."});
    EXPECT_TRUE(focusCalled());
    EXPECT_TRUE(desk.keys.isEmpty());

    fixture("workspace focus w3", "", 1);
    EXPECT_EQ(run({"docs"}), 1);
    EXPECT_EQ(out,
              QStringList{"이 컴퓨터의 docs(으)로 옮기지 못했어요(plexo workspace focus 실패)."});
}

TEST_F(WorkspaceToolTest, KnownPositionSendsTheWholeWayAtOnce)
{
    // The position is known only while the title shows this computer's multiplexer; the
    // target is remote, so the keys go (the focus command switches local views only).
    desk.title = "laptop: web";
    snapshot("w1");
    // Only Enter changes the title, as with a real picker, where moving the selection does not yet
    // switch the view.
    desk.onKey = [&](const KeyStroke& key) {
        if (key == KeyStroke::enter)
            desk.title = "build-box: ci";
    };
    // The picker wraps around. Five steps down or one step up lead from 0 to 5, and the shorter
    // way is taken.
    EXPECT_EQ(run({"--machine", "build", "ci"}), 0);
    EXPECT_EQ(out, QStringList{"build의 ci(으)로 옮겼어요."});
    // From 0 to 5 of 6 entries: one step up.
    EXPECT_EQ(desk.keys, (QList<KeyStroke>{ctrlB, w, up, enter}));
    EXPECT_FALSE(focusCalled());
}

TEST_F(WorkspaceToolTest, UnknownPositionStepsAtMostOncePerEntryThenGivesTheLastTitle)
{
    // Leaves two entries in the sidebar, which makes two the highest number of attempts.
    fixture("workspace list", list({{"w1", "web"}, {"w2", "api"}}));
    fixture("machine list --json", "[]");
    fixture("--machine studio workspace list", "", 1);
    desk.title = std::nullopt;
    int enters = 0;
    // Each Enter produces a new title that does not match the target, so the tool has to go on
    // until its attempts are used up. The number in the title shows which one was read last.
    desk.onKey = [&](const KeyStroke& key) {
        if (key == KeyStroke::enter)
            desk.title = QStringLiteral("vim %1").arg(++enters);
    };
    // Replaces the prefix, the picker key and the downward key, so the expected strokes below also
    // prove that the configuration was read.
    writeConfig("[keys]\nprefix = \"ctrl+a\"\nworkspace_picker = \"prefix+s\"\n"
                "navigate_workspace_down = \"j\"\n");
    EXPECT_EQ(run({"api"}), 1);
    EXPECT_EQ(out, QStringList{"이 컴퓨터의 api(으)로 옮기지 못했어요(마지막 제목: vim 2)."});
    const KeyStroke ctrlA{0, true}, s{1}, j{38};
    EXPECT_EQ(desk.keys, (QList<KeyStroke>{ctrlA, s, j, enter, ctrlA, s, j, enter}));

    // The picker reaches the target on the second step.
    desk.keys.clear();
    desk.title = std::nullopt;
    // The counter is shared by both hooks and has to start anew. The key settings written above
    // stay in force.
    enters = 0;
    desk.onKey = [&](const KeyStroke& key) {
        if (key == KeyStroke::enter)
            desk.title = ++enters == 2 ? "api" : "web";
    };
    EXPECT_EQ(run({"api"}), 0);
    EXPECT_EQ(out, QStringList{"이 컴퓨터의 api(으)로 옮겼어요."});
    // Two attempts of four keys each: prefix, picker, down and Enter.
    EXPECT_EQ(desk.keys.size(), 8);
}

// Every key goes only to the window checked at the start: another window that comes forward,
// of another application or of the same terminal, gets none, and the line tells how many
// keys went out before it did.
TEST_F(WorkspaceToolTest, KeysGoOnlyToTheWindowCheckedAtTheStart)
{
    desk.title = "laptop: web";
    snapshot("w1");
    const QList<KeyStroke> oneStep{ctrlB, w, down, enter};
    // The first case loses the window after two keys. The second keeps the same application in
    // front but with another window, so comparing applications alone would miss it. The third
    // loses it before any key and therefore gets the line without a count.
    struct Case
    {
        const char* name;
        QStringList args;
        std::optional<KeyStroke> after; // the key after which the window changes; none: at once
        std::optional<RunningApp> newFront;
        QList<KeyStroke> sent;
        QString line;
    } cases[] = {
        {"an editor in the middle of the way",
         {"--machine", "build", "ci"},
         w,
         editorApp,
         {ctrlB, w},
         "터미널이 맨 앞이 아니게 되어 키를 더 보내지 않았어요(맨 앞: Text Editor, 보낸 키: 2개)."},
        {"another window of the terminal after a whole step",
         {"--machine", "studio", "api"},
         enter,
         terminalApp,
         oneStep,
         "터미널이 맨 앞이 아니게 되어 키를 더 보내지 않았어요(맨 앞: XTerm, 보낸 키: 4개)."},
        {"an editor before the first key",
         {"--machine", "build", "ci"},
         std::nullopt,
         editorApp,
         {},
         "터미널이 맨 앞이 아니라 키를 보내지 않았어요(맨 앞: Text Editor)."},
    };
    for (const Case& c : cases) {
        desk.front = terminalApp;
        desk.window = 1;
        desk.keys.clear();
        // Changes the window number along with the application, since in one case the application
        // stays the same.
        const auto change = [&] {
            desk.front = c.newFront;
            desk.window = 2;
        };
        // Requiring the first window makes the change happen once, even if the same key came
        // again. The hook refers to this pass's case, so it is set anew before each run.
        desk.onKey = [&](const KeyStroke& key) {
            if (c.after && key == *c.after && desk.window == 1)
                change();
        };
        // Counted only in the case without a key. Changing at the first look would test the
        // opening check; the second look is the one just before a key is sent.
        int looks = 0;
        desk.onWindowLook = [&] {
            if (!c.after && ++looks == 2)
                change(); // after the look at the start, before the first key
        };
        if (c.args.contains("studio"))
            desk.title = "studio: web"; // no position known: one step at a time
        else
            desk.title = "laptop: web";
        EXPECT_EQ(run(c.args), 1) << c.name;
        EXPECT_EQ(out, QStringList{c.line}) << c.name;
        EXPECT_EQ(desk.keys, c.sent) << c.name;
    }
}

TEST_F(WorkspaceToolTest, KeyPathRefusals)
{
    // The title shows another machine, so even a local target has to go by keys and meets the
    // checks below.
    desk.title = "studio: api";
    desk.front = editorApp;
    EXPECT_EQ(run({"web"}), 1);
    EXPECT_EQ(out,
              QStringList{"터미널이 맨 앞이 아니라 키를 보내지 않았어요(맨 앞: Text Editor)."});
    // With no application in front, the line shows a dash in place of the name.
    desk.front = std::nullopt;
    EXPECT_EQ(run({"web"}), 1);
    EXPECT_EQ(out, QStringList{"터미널이 맨 앞이 아니라 키를 보내지 않았어요(맨 앞: -)."});

    desk.front = terminalApp;
    desk.keysPossible = false;
    // Without a title the focus command is not an option, so the missing ability to send keys
    // becomes decisive.
    desk.title = std::nullopt;
    EXPECT_EQ(run({"web"}), 1);
    EXPECT_EQ(out, QStringList{"키를 보낼 X 화면이 없어 키를 보내지 않았어요."});

    desk.keysPossible = true;
    // The prefix part is valid but the key name after it is not. The tool stops instead of
    // guessing a key, and so does the dry run, which could not list the keys either.
    writeConfig("[keys]\nworkspace_picker = \"prefix+nothing\"\n");
    for (const QStringList& args : {QStringList{"web"}, QStringList{"web", "--dry-run"}}) {
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(out, QStringList{"Plexo 키 설정을 해석하지 못해 키를 보내지 않았어요."});
    }
    EXPECT_TRUE(desk.keys.isEmpty());
}

TEST_F(WorkspaceToolTest, HangingMultiplexerIsEndedAtItsLimit)
{
    // Passed to the fake through its environment by run(), so the listing calls do not return by
    // themselves.
    hang = true;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run({"web"}, 300ms), 1);
    // Two list calls, each ended at its limit (plus the short grace), and nothing after.
    EXPECT_LT(timer.elapsed(), 4000);
    // A listing that was cut off counts as empty, so the user gets the ordinary "not found" line
    // with nothing to suggest.
    EXPECT_EQ(out, QStringList{"이 컴퓨터에서 워크스페이스 web를 찾지 못했어요(있는 것: )."});
}

} // namespace
