// The delegate's hand-off: the start notices (bypass said aloud), a refused second hand-off,
// and the outcome notices with their durations, the answer held back while a recording runs.
// The coding agent is the fake of tests/support.
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"

#include "DelegateRig.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Drives a delegate built by the rig through spoken commands or direct handOff calls, then
// compares the notices its overlay recorded with the expected text, success flag and seconds.
// Settings, front application and agent configuration are put in place before make() builds the
// delegate. The agent's side is checked through the arguments the fake recorded, or through files
// it leaves behind. Because hand-offs finish asynchronously, the tests wait on a condition before
// they compare.
class DelegateHandoffTest : public DelegateRig
{
protected:
    // Builds the string form in which a notice is compared; the flag prints as 1 or 0 and whole
    // seconds without decimals, so a successful "x" for 2 seconds becomes "notice:x:1:2".
    static QString notice(const QString& text, bool ok, double seconds)
    {
        return QStringLiteral("notice:%1:%2:%3").arg(text).arg(ok).arg(seconds);
    }

    // Keeps the recorded order and drops the overlay's other calls, so comparing the whole list
    // also checks sequence and catches extra notices.
    QStringList notices() const { return overlay.calls.filter(QStringLiteral("notice:")); }

    bool waitForNotices(qsizetype n, int ms = 10000)
    {
        // At least n is enough here; an unexpected extra notice is left for the caller's list
        // comparison to catch.
        return testenv::waitFor([&] { return notices().size() >= n; }, ms);
    }

    // One command session whose gateway answers the result frame given.
    void runCommand(AppDelegate& d, const QString& raw, const QJsonObject& fields)
    {
        peer.setScript(GatewayPeer::Script::command(raw, "unknown", fields));
        // Taken before the start, so the wait below looks at the connection this session is about
        // to open and not at one from an earlier command.
        const int connection = peer.connectionsAccepted() + 1;
        d.flow().handle(
            ShortcutEngine::Action::start(*Settings::commandShortcut.get(), SessionKind::command));
        // The stop goes out only once the session has sent a text frame, otherwise it could end
        // before the gateway had been reached. A failed ASSERT leaves just this helper, and the
        // calling test carries on.
        ASSERT_TRUE(testenv::waitFor([&] { return !textFrames(connection).isEmpty(); }));
        d.flow().handle(ShortcutEngine::Action::stop());
        ASSERT_TRUE(waitForStatus(d, Kind::idle));
    }
};

// A spoken instruction the gateway does not know reaches the agent when hand-off is on, with
// the application that was in front when the recording began.
TEST_F(DelegateHandoffTest, AnUnknownUnlistedCommandIsHandedOff)
{
    Settings::handoffEnabled.set(true);
    frontApp.front = RunningApp{4242, "org.gnome.TextEditor", "Text Editor"};
    auto d = make();
    runCommand(*d, "창을 오른쪽으로 옮겨 줘", {{"unlisted", true}});
    ASSERT_TRUE(waitForNotices(2));
    // The four-character answer is expected for 2 seconds, though 4 * 0.08 + 1 would give 1.32:
    // short answers still stay up for 2.
    EXPECT_EQ(notices(), QStringList({notice(localized("handoff.started"), true, 2),
                                      notice("끝났어요", true, 2)}));
    const QStringList argv = agent.recorded()["argv"].toVariant().toStringList();
    EXPECT_EQ(argv.last(), "창을 오른쪽으로 옮겨 줘");
    // If the option were absent, indexOf would give -1 and value(0) the first argument, so the
    // check fails without reading out of range.
    EXPECT_TRUE(argv.value(argv.indexOf("--append-system-prompt") + 1)
                    .contains("사용자의 지금 맨 앞 앱: Text Editor."));
}

TEST_F(DelegateHandoffTest, OtherUnknownCommandsStayUnknown)
{
    // Each case departs from the handed-off command in one condition: the setting, the unlisted
    // field, or text made only of spaces.
    struct Case
    {
        const char* name;
        bool enabled;
        QJsonObject fields;
        QString raw;
    } cases[] = {
        {"hand-off off", false, {{"unlisted", true}}, "커피 타 줘"},
        {"a listed command", true, {{"unlisted", false}}, "커피 타 줘"},
        {"blank", true, {{"unlisted", true}}, "  "},
    };
    for (const Case& c : cases) {
        // The overlay outlives the delegate of each round, so notices of the previous case would
        // otherwise be counted in this one.
        overlay.calls.clear();
        Settings::handoffEnabled.set(c.enabled);
        auto d = make();
        runCommand(*d, c.raw, c.fields);
        EXPECT_EQ(notices(), QStringList({notice(localized("cmd.unknown", c.raw), false, 2)}))
            << c.name;
        // The record is written by the fake agent when it runs, so its absence shows that none was
        // started.
        EXPECT_FALSE(QFile::exists(agent.record())) << c.name;
    }
}

TEST_F(DelegateHandoffTest, StartedThenTheAnswerForItsLength)
{
    const QString answer = QStringLiteral("패널 세 개를 오른쪽으로 옮기고 가운데 패널은 닫았어요");
    // The answer is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
    agent.config.environment["FAKE_AGENT_ANSWER"] =
        QStringLiteral(R"({"is_error":false,"result":"%1"})").arg(answer);
    auto d = make();
    d->handOff("패널 정리해 줘", QString("kitty"));
    ASSERT_TRUE(waitForNotices(2));
    // The answer has 30 characters, so its notice lasts 30 * 0.08 + 1 = 3.4 seconds, above the 2
    // that short answers get.
    EXPECT_EQ(notices(), QStringList({notice(localized("handoff.started"), true, 2),
                                      notice(answer, true, answer.size() * 0.08 + 1)}));
    EXPECT_EQ(announcer.posted, QStringList({localized("handoff.started"), answer}));
    // Not a bypass run, and the front application reached the prompt.
    const QStringList argv = agent.recorded()["argv"].toVariant().toStringList();
    EXPECT_TRUE(argv.contains("--permission-prompt-tool"));
    EXPECT_TRUE(argv.value(argv.indexOf("--append-system-prompt") + 1)
                    .contains("사용자의 지금 맨 앞 앱: kitty."));
}

TEST_F(DelegateHandoffTest, BypassIsSaidInTheStartNotice)
{
    Settings::handoffBypass.set(true);
    auto d = make();
    d->handOff("다 해 줘", std::nullopt);
    ASSERT_TRUE(waitForNotices(2));
    // Only the first notice matters here; the second is the agent's answer.
    EXPECT_EQ(notices().first(), notice(localized("handoff.startedBypass"), true, 2));
    EXPECT_TRUE(agent.recorded()["argv"].toVariant().toStringList().contains(
        "--dangerously-skip-permissions"));
}

TEST_F(DelegateHandoffTest, ASecondHandOffIsBusyAndATimeoutIsTold)
{
    agent.config.environment["FAKE_AGENT_MODE"] = "ignore-term";
    agent.config.environment["FAKE_AGENT_STARTED"] = agent.path("started");
    // Limit and grace add up to 1.1 seconds, well within the 10 seconds waitForNotices allows by
    // default.
    agent.config.agentLimit = 800ms;
    agent.config.grace = 300ms;
    auto d = make();
    d->handOff("첫째", std::nullopt);
    // The second hand-off must arrive while the first agent is running, and before its 800 ms
    // limit, for the busy notice to come ahead of the timeout.
    ASSERT_TRUE(testenv::waitFor([&] { return QFile::exists(agent.path("started")); }));
    d->handOff("둘째", std::nullopt);
    ASSERT_TRUE(waitForNotices(3));
    EXPECT_EQ(notices(), QStringList({notice(localized("handoff.started"), true, 2),
                                      notice(localized("handoff.busy"), false, 2),
                                      notice(localized("handoff.timeout"), false, 2)}));
}

TEST_F(DelegateHandoffTest, FailuresAreToldByKind)
{
    struct Case
    {
        const char* name;
        const char* key;
        std::function<void(testenv::FakeAgentDesk&)> arrange;
    } cases[] = {
        {"no agent", "handoff.notFound",
         [](testenv::FakeAgentDesk& desk) { desk.config.fixedPaths.clear(); }},
        {"error reply", "handoff.failed",
         [](testenv::FakeAgentDesk& desk) {
             desk.config.environment["FAKE_AGENT_ANSWER"] = R"({"is_error":true,"result":"x"})";
         }},
    };
    for (const Case& c : cases) {
        overlay.calls.clear();
        // Declared before the delegate and so destroyed after it, which keeps the desk alive for
        // as long as the delegate may use its configuration.
        testenv::FakeAgentDesk desk;
        c.arrange(desk);
        agent.config = desk.config;
        auto d = make();
        d->handOff("해 줘", std::nullopt);
        ASSERT_TRUE(waitForNotices(2)) << c.name;
        // Waiting for two notices and comparing the last skips the one that precedes the failure,
        // which is expected even when no agent is found.
        EXPECT_EQ(notices().last(), notice(localized(c.key), false, 2)) << c.name;
    }
}

TEST_F(DelegateHandoffTest, TheAnswerWaitsForARecordingToEnd)
{
    answer({Step::silence()});
    auto d = make();
    // Holding the right Option key starts a real recording through the key monitor, and it stays
    // held until the release fed near the end.
    keyMonitor.feed(
        {KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys{ModifierKeys::rightOption}, 1});
    ASSERT_TRUE(testenv::waitFor([&] { return d->flow().status().kind == Kind::recording; }));
    d->handOff("정리해 줘", std::nullopt);
    ASSERT_TRUE(testenv::waitFor([&] { return QFile::exists(agent.record()); }));
    // The agent has already run by now, so this pause gives its answer time to show up wrongly;
    // only the start notice may be there afterwards.
    testenv::pumpFor(1500);
    EXPECT_EQ(notices(), QStringList({notice(localized("handoff.started"), true, 2)}));

    // Escape while recording gives the recording up (after the stop it would be the front
    // application's); the answer follows within the next retry.
    keyMonitor.feed({KeyMonitor::Event::Kind::keyDown, KeyNames::escape, false,
                     ModifierKeys{ModifierKeys::rightOption}, 1.5});
    keyMonitor.feed({KeyMonitor::Event::Kind::modifiers, 0, false, ModifierKeys(), 2});
    ASSERT_TRUE(testenv::waitFor([&] { return d->flow().status().kind == Kind::idle; }));
    // Shorter than the default wait, so an answer that comes long after the recording ended fails
    // the test.
    ASSERT_TRUE(waitForNotices(2, 3000));
    EXPECT_EQ(notices().last(), notice("끝났어요", true, 2));
}

} // namespace
