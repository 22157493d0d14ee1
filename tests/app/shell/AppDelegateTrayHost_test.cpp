// services: x11 dbus
// The coding agent's questions as a StatusNotifier host shows them: the fake agent's approval
// server asks, and the host reading the tray's menu over D-Bus (dbusmenu) finds what the
// call will run and the allow and deny items as soon as a question waits, and loses them when
// it goes, without the menu being opened or rebuilt by anyone but the application.
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/handoff/HandoffApprovalRpc.h"

#include "DelegateRig.h"
#include "McpClient.h"
#include "TestFiles.h"
#include "TrayHostPeer.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class DelegateTrayHostTest : public DelegateRig
{
protected:
    TrayHostPeer host;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("dbus");
        if (const auto missing = TrayHostPeer::missing())
            GTEST_SKIP() << missing->toStdString();
        DelegateRig::SetUp();
        ASSERT_TRUE(host.start());
        // The application owns its bus name, as the single-instance guard makes it.
        ASSERT_TRUE(
            QDBusConnection::sessionBus().registerService(HandoffApproval::applicationName));
        approvalServer = QFileInfo(testenv::ombrixBinary()).canonicalFilePath();
        agent.config.executable = testenv::ombrixBinary();
        agent.config.environment["DBUS_SESSION_BUS_ADDRESS"] =
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        agent.config.environment["FAKE_AGENT_REPLIES"] = agent.path("replies.jsonl");
        trayIcon = true;
    }
    void TearDown() override
    {
        QDBusConnection::sessionBus().unregisterService(HandoffApproval::applicationName);
    }

    // What the host shows now, waiting up to the time-out for `shown` to hold.
    bool hostShows(const std::function<bool(const QStringList&)>& shown)
    {
        return testenv::waitFor([&] { return shown(TrayHostPeer::labels(host.ask("layout"))); },
                                10000);
    }
    qsizetype replies() const
    {
        QList<QByteArray> lines = testenv::readFile(agent.path("replies.jsonl")).split('\n');
        lines.removeAll(QByteArray());
        lines.removeAll(QByteArray("<missing>"));
        return lines.size();
    }
};

TEST_F(DelegateTrayHostTest, TheHostSeesEachQuestionWithWhatItRunsAndLosesItOnceAnswered)
{
    // The agent's description is long enough to fill the prompt on its own.
    const QString description(70, u'd');
    QJsonArray calls;
    calls.append(QJsonObject{
        {"tool", "Bash"},
        {"input", QJsonObject{{"command", "rm -r build"}, {"description", description}}}});
    calls.append(QJsonObject{{"tool", "Bash"}, {"input", QJsonObject{{"command", "git push"}}}});
    agent.config.environment["FAKE_AGENT_CALLS"] =
        QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact));
    auto d = make();
    ASSERT_TRUE(host.waitForItem()) << "the tray icon did not register with the watcher";
    const QString allow = localized("menu.handoffAllow");
    const QString deny = localized("menu.handoffDeny");
    ASSERT_TRUE(hostShows([&](const QStringList& shown) { return !shown.isEmpty(); }));
    EXPECT_FALSE(TrayHostPeer::labels(host.ask("layout")).contains(allow));

    d->handOff("빌드 정리해 줘", std::nullopt);
    // The question: what it runs first, cut as the prompt cuts it, disabled, above the items.
    const QString first = QStringLiteral("rm -r build — ") + QString(45, u'd') + QChar(0x2026);
    ASSERT_TRUE(hostShows([&](const QStringList& shown) { return shown.contains(allow); }));
    QJsonObject layout = host.ask("layout");
    QStringList shown = TrayHostPeer::labels(layout);
    const qsizetype at = shown.indexOf(allow);
    ASSERT_GE(at, 2);
    EXPECT_EQ(shown.mid(at - 1, 3), (QStringList{first, allow, deny}));
    EXPECT_EQ(TrayHostPeer::enabled(layout, first), false);
    EXPECT_EQ(TrayHostPeer::enabled(layout, allow), true);
    // The prompt begins with the command too.
    const QString prompt = localized("handoff.askPrompt", first);
    EXPECT_TRUE(testenv::waitFor([&] { return announcer.posted.contains(prompt); }));

    // Allowed from the panel; the next question replaces it there.
    ASSERT_TRUE(host.click(allow));
    ASSERT_TRUE(hostShows(
        [&](const QStringList& shown) { return shown.contains(QStringLiteral("git push")); }));
    EXPECT_FALSE(TrayHostPeer::labels(host.ask("layout")).contains(first));

    // Denied from the panel: the run ends, and the items go with its question.
    ASSERT_TRUE(host.click(deny));
    ASSERT_TRUE(testenv::waitFor([&] { return replies() >= 3; }, 10000));
    EXPECT_TRUE(hostShows([&](const QStringList& shown) {
        return !shown.isEmpty() && !shown.contains(allow) && !shown.contains(deny);
    }));
}

} // namespace
