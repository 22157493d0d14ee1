// services: dbus
// Spoken and menu approval of the coding agent's tool calls, end to end: the fake agent starts
// the approval server from the hand-off's MCP configuration and calls "approve"; the delegate
// shows and announces the question; command sessions of the gateway peer and the tray menu
// answer it, and the server replies allow, allow-all or deny.
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/handoff/HandoffApprovalRpc.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"

#include "DelegateRig.h"
#include "McpClient.h"
#include "TestFiles.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace HandoffApproval;

namespace {

class DelegateApprovalTest : public DelegateRig
{
protected:
    void SetUp() override
    {
        DelegateRig::SetUp();
        OMBRIX_REQUIRE_SERVICE("dbus");
        // The application owns its bus name, as the single-instance guard makes it.
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(applicationName));
        approvalServer = QFileInfo(testenv::ombrixBinary()).canonicalFilePath();
        agent.config.executable = testenv::ombrixBinary();
        agent.config.environment["DBUS_SESSION_BUS_ADDRESS"] =
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        agent.config.environment["FAKE_AGENT_REPLIES"] = agent.path("replies.jsonl");
    }
    void TearDown() override { QDBusConnection::sessionBus().unregisterService(applicationName); }

    void agentCalls(const QStringList& commands)
    {
        QJsonArray calls;
        for (const QString& command : commands)
            calls.append(
                QJsonObject{{"tool", "Bash"}, {"input", QJsonObject{{"command", command}}}});
        agent.config.environment["FAKE_AGENT_CALLS"] =
            QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact));
    }

    // The server's replies the agent got: initialize's first.
    QList<QByteArray> replies() const
    {
        QList<QByteArray> lines = testenv::readFile(agent.path("replies.jsonl")).split('\n');
        lines.removeAll(QByteArray());
        lines.removeAll(QByteArray("<missing>"));
        return lines;
    }
    // The approval server is the application's binary, started by the fake agent: on a loaded
    // machine (or under the sanitizers) its start alone can take seconds.
    bool waitForReplies(qsizetype n, int ms = 30000)
    {
        return testenv::waitFor([&] { return replies().size() >= n; }, ms);
    }

    QStringList notices() const { return overlay.calls.filter(QStringLiteral("notice:")); }
    static QString notice(const QString& text, bool ok, double seconds)
    {
        return QStringLiteral("notice:%1:%2:%3").arg(text).arg(ok).arg(seconds);
    }
    // The prompt of a command, shown ok for the time the question has left (less than its
    // minute when asked again, by as much as the machine took in between).
    static bool isPrompt(const QString& shown, const QString& command)
    {
        const QString head =
            QStringLiteral("notice:%1:1:").arg(localized("handoff.askPrompt", command));
        return shown.startsWith(head) && shown.mid(head.size()).toDouble() > 0 &&
               shown.mid(head.size()).toDouble() <= 60;
    }
    // What was shown after the last prompt of a command: its outcome, before the agent's next
    // call (which may already have come) prompts again.
    QStringList shownAfterPrompt(const QString& command) const
    {
        const QStringList shown = notices();
        for (qsizetype i = shown.size() - 1; i >= 0; --i)
            if (isPrompt(shown[i], command))
                return shown.mid(i + 1);
        return {};
    }
    bool waitForPrompt(const QString& command, qsizetype count = 1)
    {
        return testenv::waitFor(
            [&] {
                qsizetype n = 0;
                for (const QString& shown : notices())
                    n += isPrompt(shown, command);
                return n >= count;
            },
            30000);
    }

    // A command session whose gateway hears `raw`: its transcript first, unless left out,
    // then the command result.
    enum class Heard { both, resultOnly, transcriptOnly };
    void say(AppDelegate& d, const QString& raw, Heard heard = Heard::both)
    {
        GatewayPeer::Script script = GatewayPeer::Script::command(raw, "unknown");
        if (heard == Heard::resultOnly)
            script.steps.removeAt(1);
        if (heard == Heard::transcriptOnly)
            script.steps = {script.steps[0], script.steps[1], GatewayPeer::Step::drop()};
        peer.setScript(script);
        const int connection = peer.connectionsAccepted() + 1;
        d.flow().handle(
            ShortcutEngine::Action::start(*Settings::commandShortcut.get(), SessionKind::command));
        ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(connection).isEmpty(); }));
        d.flow().handle(ShortcutEngine::Action::stop());
        ASSERT_TRUE(testenv::waitFor([&] {
            const Kind kind = d.flow().status().kind;
            return kind == Kind::idle || (heard == Heard::transcriptOnly && kind == Kind::error);
        }));
    }

    QAction* menuItem(AppDelegate& d, const char* key)
    {
        d.statusMenu()->rebuild();
        for (QAction* action : d.statusMenu()->actions())
            if (action->text() == localized(key))
                return action;
        return nullptr;
    }

    static QByteArray allowed(int id, const QString& command)
    {
        return decisionResponse(QByteArray::number(id), Decision::allow, {{"command", command}}, {})
            .chopped(1);
    }
    static QByteArray denied(int id, const QString& message = denyMessage)
    {
        return decisionResponse(QByteArray::number(id), Decision::deny, {}, message).chopped(1);
    }
};

TEST_F(DelegateApprovalTest, SpokenAndMenuAnswersReachTheAgent)
{
    agentCalls({"ls /tmp", "rm -r build", "make", "git push", "npm test", "npm publish"});
    auto d = make();
    EXPECT_EQ(menuItem(*d, "menu.handoffAllow"), nullptr);
    d->handOff("빌드 정리해 줘", std::nullopt);

    // Allowed by voice; the session that answered ends quietly.
    ASSERT_TRUE(waitForPrompt("ls /tmp"));
    EXPECT_TRUE(announcer.posted.contains(localized("handoff.askPrompt", "ls /tmp")));
    ASSERT_TRUE(menuItem(*d, "menu.handoffAllow"));
    ASSERT_TRUE(menuItem(*d, "menu.handoffDeny"));
    say(*d, "허용해 주세요");
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(replies()[1], allowed(1, "ls /tmp"));
    EXPECT_TRUE(
        shownAfterPrompt("ls /tmp").contains(notice(localized("handoff.allowed"), true, 2)));

    // Not understood: asked again, and the prompt returns; then a command without a
    // transcript is taken as the answer.
    ASSERT_TRUE(waitForPrompt("rm -r build"));
    say(*d, "글쎄");
    EXPECT_TRUE(notices().contains(notice(localized("handoff.askAgain"), false, 2)));
    ASSERT_TRUE(waitForPrompt("rm -r build", 2));
    say(*d, "하지 마", Heard::resultOnly);
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(replies()[2], denied(2));
    EXPECT_TRUE(
        shownAfterPrompt("rm -r build").contains(notice(localized("handoff.denied"), false, 2)));

    // From the menu: allow, then deny.
    ASSERT_TRUE(waitForPrompt("make"));
    menuItem(*d, "menu.handoffAllow")->trigger();
    ASSERT_TRUE(waitForReplies(4));
    EXPECT_EQ(replies()[3], allowed(3, "make"));
    EXPECT_TRUE(shownAfterPrompt("make").contains(notice(localized("handoff.allowed"), true, 2)));
    ASSERT_TRUE(waitForPrompt("git push"));
    menuItem(*d, "menu.handoffDeny")->trigger();
    ASSERT_TRUE(waitForReplies(5));
    EXPECT_EQ(replies()[4], denied(4));
    EXPECT_TRUE(
        shownAfterPrompt("git push").contains(notice(localized("handoff.denied"), false, 2)));

    // Allowed for the rest of the run: the last call is not asked.
    ASSERT_TRUE(waitForPrompt("npm test"));
    say(*d, "모두 허용");
    ASSERT_TRUE(waitForReplies(7));
    EXPECT_EQ(replies()[5], allowed(5, "npm test"));
    EXPECT_EQ(replies()[6], allowed(6, "npm publish"));
    for (const QString& shown : notices())
        EXPECT_FALSE(isPrompt(shown, "npm publish")) << shown.toStdString();
    EXPECT_TRUE(notices().contains(notice(localized("handoff.allowedAll"), true, 2)));

    // The agent's answer closes the run; nothing is pending any more.
    ASSERT_TRUE(
        testenv::waitFor([&] { return notices().last() == notice("끝났어요", true, 2); }, 30000));
    EXPECT_EQ(menuItem(*d, "menu.handoffAllow"), nullptr);
    // A command session is a command again.
    say(*d, "커피 타 줘");
    EXPECT_EQ(notices().last(), notice(localized("cmd.unknown", "커피 타 줘"), false, 2));
}

TEST_F(DelegateApprovalTest, AnUnansweredQuestionIsRefusedAndClearedWithTheRun)
{
    agentCalls({"rm -rf /"});
    agent.config.environment["QV_HANDOFF_APPROVE_TIMEOUT"] = "1";
    auto d = make();
    d->handOff("다 지워 줘", std::nullopt);
    ASSERT_TRUE(waitForPrompt("rm -rf /"));
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(replies()[1], denied(1, timeoutMessage));
    // The run ended: its question is gone from the menu, and a late answer goes nowhere.
    ASSERT_TRUE(
        testenv::waitFor([&] { return notices().last() == notice("끝났어요", true, 2); }, 30000));
    EXPECT_EQ(menuItem(*d, "menu.handoffAllow"), nullptr);
    say(*d, "허용");
    EXPECT_EQ(notices().last(), notice(localized("cmd.unknown", "허용"), false, 2));
}

// A session that answered by its transcript and then lost its connection leaves nothing behind:
// the next session's command is carried out.
TEST_F(DelegateApprovalTest, AnAnswerWhoseSessionDroppedDoesNotSwallowTheNextCommand)
{
    agentCalls({"ls"});
    auto d = make();
    d->handOff("목록 보여 줘", std::nullopt);
    ASSERT_TRUE(waitForPrompt("ls"));
    say(*d, "네", Heard::transcriptOnly);
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(replies()[1], allowed(1, "ls"));
    ASSERT_TRUE(
        testenv::waitFor([&] { return notices().last() == notice("끝났어요", true, 2); }, 30000));
    say(*d, "커피 타 줘");
    EXPECT_EQ(notices().last(), notice(localized("cmd.unknown", "커피 타 줘"), false, 2));
}

TEST_F(DelegateApprovalTest, ThePromptWaitsForARecordingToEnd)
{
    agentCalls({"ls"});
    answer({Step::silence()});
    auto d = make();
    keyMonitor.feed(
        {KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys{ModifierKeys::rightOption}, 1});
    ASSERT_TRUE(waitForStatus(*d, Kind::recording));
    d->handOff("목록 보여 줘", std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return menuItem(*d, "menu.handoffAllow") != nullptr; }));
    testenv::pumpFor(1500);
    for (const QString& shown : notices())
        EXPECT_FALSE(isPrompt(shown, "ls")) << shown.toStdString();

    // Escape while recording gives the recording up; the question follows within a second.
    keyMonitor.feed({KeyMonitor::Event::Kind::keyDown, KeyNames::escape, false,
                     ModifierKeys{ModifierKeys::rightOption}, 1.5});
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys(), 2});
    ASSERT_TRUE(waitForStatus(*d, Kind::idle));
    EXPECT_TRUE(waitForPrompt("ls"));
    menuItem(*d, "menu.handoffAllow")->trigger();
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(replies()[1], allowed(1, "ls"));
}

} // namespace
