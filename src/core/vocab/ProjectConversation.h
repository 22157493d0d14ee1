#pragma once
// Re-ranking a project scan's terms by the user's prompts to the coding agent: a term used
// in at least minPrompts prompts gains 2 ln(n + 1) and the conversation source, the others
// are left out.
#include "core/vocab/ClaudeHistory.h"
#include "core/vocab/ProjectTerm.h"

#include <QList>

#include <optional>

namespace ProjectConversation {

inline constexpr qint64 minPrompts = 2;
inline constexpr qsizetype minResults = 5;

// The qualifying terms, best first, at most `limit` (non-negative); none when fewer than
// minResults qualify (the caller then offers the plain scan terms).
std::optional<QList<ProjectTerm>> rank(const QList<ProjectTerm>& code,
                                       const ClaudeHistory::WordCounts& conversation,
                                       qsizetype limit);

} // namespace ProjectConversation
