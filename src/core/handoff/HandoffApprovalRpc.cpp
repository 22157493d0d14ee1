/*
 * Reads one line of JSON-RPC text into a Request and writes the reply line for it. A line goes
 * through parse first; approveCall then picks out a tool call that waits for a decision, which
 * decisionResponse answers, and other requests go to response. approveCall has to be tried before
 * response, which answers a "tools/call" with "method not found". The id travels as JSON text from
 * parse to reply, and nothing is kept between calls.
 */
#include "core/handoff/HandoffApprovalRpc.h"

#include "core/common/JsonMemberText.h"
#include "core/common/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace HandoffApproval {

namespace {

const QString defaultProtocolVersion = QStringLiteral("2024-11-05");

// The id's own text for a number, a string, a boolean or null; an object or an array (which
// JSON-RPC does not allow, but which is sent back all the same) in its compact form.
QByteArray idText(const QByteArray& text)
{
    if (!text.startsWith('{') && !text.startsWith('['))
        return text;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? Json::canonical(document.object())
                               : Json::canonical(document.array());
}

// {"id":…,"jsonrpc":"2.0","result":…} or {"error":…,"id":…,"jsonrpc":"2.0"}, a line feed.
QByteArray reply(const QByteArray& id, const char* member, const QJsonObject& body)
{
    // The line is joined by hand so that the id goes in as text: a number such as 1.0 is not
    // parsed and written again. The members stand in key order, which puts an error before the id
    // and a result after "jsonrpc".
    const QByteArray bodyText = Json::canonical(body);
    QByteArray out;
    if (qstrcmp(member, "error") == 0)
        out = "{\"error\":" + bodyText + ",\"id\":" + idText(id) + ",\"jsonrpc\":\"2.0\"}";
    else
        out = "{\"id\":" + idText(id) + ",\"jsonrpc\":\"2.0\",\"result\":" + bodyText + '}';
    out += '\n';
    return out;
}

// The one tool that "tools/list" offers. Its name has to stay equal to the one approveCall tests
// and to the end of the approveTool constant. tool_use_id is optional here and approveCall does
// not read it.
QJsonObject approveTool()
{
    const auto typed = [](const char* type) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}};
    };
    return QJsonObject{
        {"name", "approve"},
        {"description", "Asks the user in a dialog whether Claude Code may run this tool call."},
        {"inputSchema",
         QJsonObject{
             {"type", "object"},
             {"properties", QJsonObject{{"tool_name", typed("string")},
                                        {"input", typed("object")},
                                        {"tool_use_id", typed("string")}}},
             {"required", QJsonArray{"tool_name", "input"}},
         }},
    };
}

} // namespace

std::optional<Request> parse(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue method = object.value(u"method");
    if (!method.isString())
        return std::nullopt;
    Request request;
    // contains tells a missing id from a null one: {"id":null,"method":"ping"} is answered with
    // the id null, while a message without the member leaves id unset and gets no reply.
    if (object.contains(u"id"))
        request.id = Json::memberText(line, u"id");
    request.method = method.toString();
    request.params = object.value(u"params").toObject();
    return request;
}

std::optional<std::pair<QString, QJsonObject>> approveCall(const Request& request)
{
    if (request.method != u"tools/call" || request.params.value(u"name") != QJsonValue("approve"))
        return std::nullopt;
    const QJsonObject arguments = request.params.value(u"arguments").toObject();
    const QJsonValue toolName = arguments.value(u"tool_name");
    // A call without a usable tool name still counts as an approval call: params of just
    // {"name":"approve"} give "?" and an empty input, so the call does not fall through to
    // response.
    return std::pair{toolName.isString() ? toolName.toString() : QStringLiteral("?"),
                     arguments.value(u"input").toObject()};
}

std::optional<QByteArray> response(const Request& request)
{
    if (!request.id)
        return std::nullopt;
    const QByteArray& id = *request.id;
    if (request.method == u"initialize") {
        const QJsonValue version = request.params.value(u"protocolVersion");
        return reply(id, "result",
                     QJsonObject{
                         {"protocolVersion",
                          version.isString() ? version.toString() : defaultProtocolVersion},
                         {"capabilities", QJsonObject{{"tools", QJsonObject{}}}},
                         {"serverInfo", QJsonObject{{"name", "qv"}, {"version", "1"}}},
                     });
    }
    if (request.method == u"tools/list")
        return reply(id, "result", QJsonObject{{"tools", QJsonArray{approveTool()}}});
    if (request.method == u"ping")
        return reply(id, "result", QJsonObject{});
    return reply(id, "error", QJsonObject{{"code", -32601}, {"message", "method not found"}});
}

QByteArray decisionResponse(const QByteArray& id, Decision decision, const QJsonObject& input,
                            const QString& denyMessage)
{
    const QJsonObject object = decision == Decision::allow
                                   ? QJsonObject{{"behavior", "allow"}, {"updatedInput", input}}
                                   : QJsonObject{{"behavior", "deny"}, {"message", denyMessage}};
    // A slash only ever stands inside a string, so escaping every one is the default escaping.
    QByteArray text = Json::canonical(object);
    text.replace("/", "\\/");
    // The decision is a string inside the reply, so it is escaped a second time there: a path a/b
    // in the input becomes a\/b in the decision text and a\\/b on the line that is sent.
    const QJsonObject content{{"type", "text"}, {"text", QString::fromUtf8(text)}};
    return reply(id, "result", QJsonObject{{"content", QJsonArray{content}}});
}

} // namespace HandoffApproval
