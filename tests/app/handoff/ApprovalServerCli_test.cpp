// The real coding-agent CLI starts our approval server from the hand-off's MCP configuration
// and talks to it, even without credentials: its first stream message reports the server "qv"
// connected. (This version first tries a method we do not know, with a string id, then says
// initialize with a newer protocol version.)
#include "core/common/JsonFields.h"
#include "core/handoff/HandoffInvocation.h"

#include "AgentCliHome.h"
#include "McpClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(ApprovalServerCli, TheAgentReportsTheServerConnected)
{
    testenv::AgentCliHome home;
    OMBRIX_REQUIRE_AGENT_CLI(home);
    const ChildRun run = home.run(
        {"-p", "--output-format", "stream-json", "--verbose", "--mcp-config",
         Handoff::mcpConfig(testenv::ombrixBinary(), std::nullopt), "--permission-prompt-tool",
         Handoff::approveTool, "--no-session-persistence", "--", "hello"},
        60s);
    ASSERT_TRUE(run.started) << run.startError.toStdString();
    EXPECT_FALSE(run.timedOut);
    const QByteArray first = run.output.left(run.output.indexOf('\n'));
    const auto init = Json::parseObject(first);
    ASSERT_TRUE(init.has_value()) << run.output.left(2000).toStdString();
    EXPECT_EQ(init->value(u"type"), "system");
    EXPECT_EQ(init->value(u"subtype"), "init");
    QJsonObject qv;
    for (const QJsonValue& server : init->value(u"mcp_servers").toArray())
        if (server[u"name"].toString() == u"qv")
            qv = server.toObject();
    EXPECT_EQ(qv.value(u"status"), "connected") << first.toStdString();
}

} // namespace
