#pragma once
// The system prompt appended to the coding agent's own for a hand-off: fixed Korean passages,
// each present or absent by the hand-off's circumstances, one line feed between them.
#include <QString>
#include <QStringList>

#include <optional>

namespace Handoff {

// frontApp: the display name of the application in front when the user spoke; machines: the
// enabled machine labels (only safe ones are named, and only with the multiplexer); notes: the
// user's notes file, trimmed and cut to maxNotes characters.
QString systemPrompt(const std::optional<QString>& frontApp, bool plexoAvailable,
                     const QStringList& machines, bool agentDesktop,
                     const std::optional<QString>& notes, bool bypass);

} // namespace Handoff
