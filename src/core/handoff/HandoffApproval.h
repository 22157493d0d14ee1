#pragma once
// What both ends of the tool-approval bridge agree on: the approval server that the coding
// agent asks before a tool call (ombrix --handoff-mcp) and the running application that asks
// the user. The signal names and payloads, the user's answer and the server's decision, the
// refusal texts, the summary of a tool call and the spoken answers. The JSON-RPC side is in
// HandoffApprovalRpc.h. Pure functions, any thread.
#include "core/common/RawText.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace HandoffApproval {

// What the server tells the agent about one tool call.
enum class Decision { allow, deny };

// The user's answer; its raw texts are the wire values of the answer signal.
enum class Answer {
    allow,    // this one call
    allowAll, // this call and every later one of the same agent run
    deny,
};

// The session-bus signals: interface and member names, and the path they are sent from.
inline const QString interface = QStringLiteral("dev.ombrix.mac.handoff.approval");
inline const QString requestMember = QStringLiteral("request");
inline const QString answerMember = QStringLiteral("answer");
inline const QString objectPath = QStringLiteral("/dev/ombrix/mac/handoff/approval");
// The application's well-known name: only its owner answers, and only it is asked.
inline const QString applicationName = QStringLiteral("dev.ombrix.mac");

inline const QString denyMessage =
    QStringLiteral("사용자가 허락하지 않았다. 이 일은 하지 말고, 다른 방법으로 우회하지도 말고, 못 "
                   "했다고 답한다.");
inline const QString timeoutMessage =
    QStringLiteral("사용자가 60초 안에 답하지 않았다. 이 일은 하지 말고, 다른 방법으로 "
                   "우회하지도 말고, 못 했다고 답한다.");
inline constexpr qsizetype maxSummary = 300; // characters of a summary

// {"id": id, "summary": summary}
QVariantMap requestInfo(const QString& id, const QString& summary);
// (id, summary): the id must be a non-empty string; a summary that is missing or not a
// string is empty.
std::optional<std::pair<QString, QString>> parseRequest(const QVariantMap* info);

// {"id": id, "behavior": the answer's raw text}
QVariantMap answerInfo(const QString& id, Answer answer);
// The answer to the request `id` (exact comparison), or none for another request or a
// behaviour that is not exactly one of the raw texts.
std::optional<Answer> parseAnswer(const QVariantMap* info, const QString& id);

// A spoken reply as an answer: polite endings stripped, then the allow-all, deny and allow
// words tried on each variant in turn. None when nothing matches.
std::optional<Answer> spokenAnswer(const QString& text);

// The one line the prompt shows of a tool call: a shell command followed by its description, the
// file a file tool writes, or the tool name and its input as JSON, within maxSummary
// characters (a file path may add the tool name to that).
QString summary(const QString& toolName, const QJsonObject& input);

} // namespace HandoffApproval

template <>
inline constexpr auto
    rawTexts<HandoffApproval::Answer> = std::to_array<RawText<HandoffApproval::Answer>>({
        {HandoffApproval::Answer::allow, "allow"},
        {HandoffApproval::Answer::allowAll, "allowAll"},
        {HandoffApproval::Answer::deny, "deny"},
    });

template <>
inline constexpr auto
    rawTexts<HandoffApproval::Decision> = std::to_array<RawText<HandoffApproval::Decision>>({
        {HandoffApproval::Decision::allow, "allow"},
        {HandoffApproval::Decision::deny, "deny"},
    });
