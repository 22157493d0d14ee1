#pragma once
// The approval server's JSON-RPC: reading one line from the agent and every reply, byte for
// byte (compact, keys sorted, "/" unescaped, one line each). Ids go back exactly as they came,
// as their JSON text. Pure functions, any thread.
#include "core/handoff/HandoffApproval.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace HandoffApproval {

// One message from the agent.
struct Request
{
    // The "id" member's JSON text as received (a number, a string with its quotes, null...);
    // none for a notification.
    std::optional<QByteArray> id;
    QString method;
    QJsonObject params; // empty when there are none or they are not an object

    bool operator==(const Request&) const = default;
};

// A JSON object with a string "method", or none (not JSON, an array, a response).
std::optional<Request> parse(const QByteArray& line);

// A "tools/call" of "approve": the tool name ("?" when not a string) and its input (empty
// when not an object).
std::optional<std::pair<QString, QJsonObject>> approveCall(const Request& request);

// The reply to any message but an approval call: initialize, tools/list, ping, or "method not
// found". None for a message without an id.
std::optional<QByteArray> response(const Request& request);

// The reply to an approval call: the decision as a JSON text (default escaping, so "/" is
// written "\/") inside a text content item.
QByteArray decisionResponse(const QByteArray& id, Decision decision, const QJsonObject& input,
                            const QString& denyMessage);

} // namespace HandoffApproval
