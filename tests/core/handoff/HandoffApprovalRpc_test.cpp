// The approval server's JSON-RPC, byte for byte: what it reads of a line and every reply.
#include "core/handoff/HandoffApprovalRpc.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace HandoffApproval;

namespace {

// Takes a line through parse and response as one step. The two texts in parentheses keep a line
// that is no request apart from a request that gets no reply.
std::string replyTo(const char* line)
{
    const std::optional<Request> request = parse(line);
    if (!request)
        return "(not a request)";
    const std::optional<QByteArray> reply = response(*request);
    return reply ? reply->toStdString() : "(no reply)";
}

TEST(HandoffApprovalRpc, ParsesRequestsAndKeepsTheIdText)
{
    const std::optional<Request> call = parse(
        R"({"jsonrpc":"2.0","id":12345678901234567890,"method":"tools/call",)"
        R"("params":{"name":"approve","arguments":{"tool_name":"Bash","input":{"command":"ls"}}}})");
    ASSERT_TRUE(call);
    // This id is larger than a qint64 can hold and would be rounded as a double, so it is kept as
    // the bytes of the line and can go back unchanged.
    EXPECT_EQ(call->id, QByteArray("12345678901234567890"));
    EXPECT_EQ(call->method, "tools/call");
    EXPECT_EQ(approveCall(*call),
              (std::pair<QString, QJsonObject>{"Bash", QJsonObject{{"command", "ls"}}}));

    // Only the id of the outermost object counts, even when params holds another one before it.
    // Its text is kept with escapes, number form and inner blanks, while blanks around it are
    // dropped. A null id is still an id; nullopt means that there was none.
    const struct
    {
        const char* line;
        std::optional<QByteArray> id;
    } ids[] = {
        {R"({"method":"ping","id":"a\u0041/b"})", QByteArray(R"("a\u0041/b")")},
        {R"({"id" : -0.5e3 , "method":"ping"})", QByteArray("-0.5e3")},
        {R"({"id":null,"method":"ping"})", QByteArray("null")},
        {R"({"params":{"id":1},"method":"ping","id":[1, {"b":2, "a":1}]})",
         QByteArray("[1, {\"b\":2, \"a\":1}]")},
        {R"({"method":"ping","params":{"id":1}})", std::nullopt}, // a notification
        {"{\"method\":\"ping\",\"id\":7}\r", QByteArray("7")},
    };
    for (const auto& c : ids) {
        const std::optional<Request> request = parse(c.line);
        ASSERT_TRUE(request) << c.line;
        EXPECT_EQ(request->id, c.id) << c.line;
    }

    // A line with a result but no method is a reply, not a request. A method that is no string and
    // text after the closing brace are refused too.
    for (const char* line : {"", "garbage", "[1,2]", R"({"id":1,"result":{}})",
                             R"({"id":1,"method":3})", R"({"method":"ping"} x)"})
        EXPECT_EQ(parse(line), std::nullopt) << line;
}

TEST(HandoffApprovalRpc, ApproveCallReadsWhatItCan)
{
    // Adds the brace that closes the outer object, so params must be complete JSON: the result of
    // parse is dereferenced without a check.
    const auto call = [](const char* params) {
        return approveCall(
            *parse(QByteArray(R"({"id":1,"method":"tools/call","params":)") + params + '}'));
    };
    // Members of the wrong type are replaced one by one, the tool name by "?" and the input by an
    // empty object, so the line still counts as an approve call.
    EXPECT_EQ(call(R"({"name":"approve","arguments":{"tool_name":5,"input":"x"}})"),
              (std::pair<QString, QJsonObject>{"?", {}}));
    EXPECT_EQ(call(R"({"name":"approve","arguments":[]})"),
              (std::pair<QString, QJsonObject>{"?", {}}));
    // nullopt is for calls that are not approve at all: another tool's name here, another method
    // below.
    EXPECT_EQ(call(R"({"name":"other","arguments":{"tool_name":"Bash"}})"), std::nullopt);
    EXPECT_EQ(approveCall(*parse(R"({"id":1,"method":"tools/list","params":{"name":"approve"}})")),
              std::nullopt);
}

TEST(HandoffApprovalRpc, Replies)
{
    // A version sent as a string is echoed. In the next case it is the number 3, so the reply
    // falls back to 2024-11-05. Keys come out sorted, and a newline ends every reply.
    EXPECT_EQ(replyTo(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                      R"({"protocolVersion":"2025-06-18","capabilities":{}}})"),
              R"({"id":0,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},)"
              R"("protocolVersion":"2025-06-18","serverInfo":{"name":"qv","version":"1"}}})"
              "\n");
    EXPECT_EQ(replyTo(R"({"id":"i","method":"initialize","params":{"protocolVersion":3}})"),
              R"({"id":"i","jsonrpc":"2.0","result":{"capabilities":{"tools":{}},)"
              R"("protocolVersion":"2024-11-05","serverInfo":{"name":"qv","version":"1"}}})"
              "\n");
    EXPECT_EQ(replyTo(R"({"id":2,"method":"tools/list"})"),
              R"({"id":2,"jsonrpc":"2.0","result":{"tools":[{"description":"Asks the user in )"
              R"(a dialog whether Claude Code may run this tool call.","inputSchema":)"
              R"({"properties":{"input":{"type":"object"},"tool_name":{"type":"string"},)"
              R"("tool_use_id":{"type":"string"}},"required":["tool_name","input"],)"
              R"("type":"object"},"name":"approve"}]}})"
              "\n");
    // The slash in the id stays unescaped, because the id's own text is put into the reply.
    EXPECT_EQ(replyTo(R"({"id":"p/1","method":"ping"})"),
              R"({"id":"p/1","jsonrpc":"2.0","result":{}})"
              "\n");
    // One reply serves both an unknown method and a tools/call for a tool other than approve.
    const char* notFound = R"({"error":{"code":-32601,"message":"method not found"},"id":9,)"
                           R"("jsonrpc":"2.0"})"
                           "\n";
    EXPECT_EQ(replyTo(R"({"id":9,"method":"resources/list"})"), notFound);
    EXPECT_EQ(replyTo(R"({"id":9,"method":"tools/call","params":{"name":"other"}})"), notFound);
    // A container id goes back in its compact form.
    EXPECT_EQ(replyTo(R"({"id":[1, {"b":2, "a":1}],"method":"ping"})"),
              R"({"id":[1,{"a":1,"b":2}],"jsonrpc":"2.0","result":{}})"
              "\n");
    // Without an id nothing is answered, not even initialize.
    EXPECT_EQ(replyTo(R"({"method":"initialize"})"), "(no reply)");
    EXPECT_EQ(replyTo(R"({"method":"ping"})"), "(no reply)");
}

TEST(HandoffApprovalRpc, DecisionReplies)
{
    const QJsonObject input = QJsonDocument::fromJson(R"({"command":"ls /tmp","n":2})").object();
    // The decision is JSON text inside a JSON string, so it is escaped twice: the path's / is
    // written \\/ in the reply, the outer parse makes it \/, and the inner parse makes it / again.
    // The message argument does not appear when the answer is allow.
    EXPECT_EQ(decisionResponse("12345678901234567890", Decision::allow, input, "unused"),
              R"({"id":12345678901234567890,"jsonrpc":"2.0","result":{"content":[{"text":)"
              R"("{\"behavior\":\"allow\",\"updatedInput\":{\"command\":\"ls \\/tmp\",\"n\":2}}",)"
              R"("type":"text"}]}})"
              "\n");
    // denyMessage is pasted in as it is, so this comparison holds only while the message has no
    // character that JSON escapes, such as a quote or a slash.
    EXPECT_EQ(decisionResponse(R"("x")", Decision::deny, input, denyMessage).toStdString(),
              std::string(R"({"id":"x","jsonrpc":"2.0","result":{"content":[{"text":)"
                          R"("{\"behavior\":\"deny\",\"message\":\")") +
                  denyMessage.toStdString() + R"(\"}","type":"text"}]}})" + "\n");
    // The agent reads the decision back as JSON.
    const QByteArray reply = decisionResponse("1", Decision::deny, {}, "a/b \"c\"\n");
    // Two parses undo the two levels of escaping, and the slash, quotes and newline of the message
    // have to survive both.
    const QJsonObject content = QJsonDocument::fromJson(reply)["result"]["content"][0].toObject();
    EXPECT_EQ(QJsonDocument::fromJson(content["text"].toString().toUtf8())["message"],
              "a/b \"c\"\n");
}

} // namespace
