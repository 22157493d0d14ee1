#pragma once
// Handing a spoken instruction to the user's coding agent: which command results go to it,
// and the small text rules for what the application shows of a hand-off. The invocation is in
// HandoffInvocation.h, the system prompt in HandoffPrompt.h. Pure functions, any thread.
#include "core/protocol/Protocol.h"

#include <QString>

namespace Handoff {

inline constexpr int timeout = 600;         // seconds one agent run may take before it is killed
inline constexpr int approveTimeout = 60;   // seconds one approval request waits for the user
inline constexpr qsizetype maxNotes = 2000; // characters of the user's notes in the prompt

// True when the hand-off is on and the gateway answered an unknown command that is not close
// to any listed one and whose text is not blank.
bool shouldHandOff(const CommandResult& result, bool enabled);

// The text on one line for a notice: bold marks ("**") and backquotes removed, white space
// runs (line breaks included) folded to single spaces, and, beyond maxLength (at least 1)
// characters, cut to maxLength - 1 characters and an ellipsis.
QString oneLine(const QString& text, qsizetype maxLength);

// Seconds an answer stays on screen: 0.08 s a character plus 1 s, within 2 to 6 s.
double noticeDuration(const QString& text);

namespace detail {
// The first steps of oneLine, also used for the agent's answer: marks removed, spaces folded.
QString folded(const QString& text);
// Cut to maxLength characters with an ellipsis as the last one.
QString cut(const QString& text, qsizetype maxLength);
} // namespace detail

} // namespace Handoff
