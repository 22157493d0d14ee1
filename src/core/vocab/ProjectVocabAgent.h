#pragma once
// The coding agent's part in picking a project's vocabulary: the candidates it is shown, the
// prompt and the command line of its one non-interactive run, the reading of its JSON reply,
// and the mapping of its picks back onto scan terms. The run itself belongs to its caller;
// everything here is pure and may run on any thread.
#include "core/protocol/SessionTypes.h"
#include "core/vocab/ProjectTerm.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ProjectVocabAgent {

// Longest a run may take before it is terminated, in seconds.
inline constexpr double timeout = 30.0;
// Most terms asked for, and most suggestions read from a reply.
inline constexpr qsizetype maxTerms = 30;
// Most candidates in the pool and in the prompt.
inline constexpr qsizetype maxCandidates = 80;

// The tools the run must not use, in the order they are passed.
const QStringList& deniedTools();

// One pick of the agent: as read from a reply, a trimmed term of 1 to 40 characters and at
// most three distinct aliases of the same form, none equal to the term.
struct Suggestion
{
    QString term;
    QStringList aliases;

    bool operator==(const Suggestion&) const = default;
};

// The prompt-history ranking followed by the scan's terms, without repeats ignoring case
// (the first kept), at most maxCandidates.
QList<ProjectTerm> pool(const QList<ProjectTerm>& ranked, const QList<ProjectTerm>& code);

// The request, then one line per candidate (the first maxCandidates).
QString prompt(const QList<ProjectTerm>& candidates);

// The CLI's whole argument vector: one print-mode turn with no tools, no MCP servers and no
// setting sources, a JSON reply and no saved session; the prompt after "--".
QStringList arguments(const QList<ProjectTerm>& candidates, const QString& model);

// The picks in the CLI's standard output, or none: a non-zero exit status, output that is
// no JSON object, an error reply, a "result" that is no text or holds no JSON array, or an
// array without a usable term.
std::optional<QList<Suggestion>> parse(const QByteArray& output, qint32 exitCode);

// The suggestions whose lower-cased term is neither hidden (`hidden` holds lower-cased
// terms, taken as they are) nor a lower-cased term or alias of an excluded entry.
QList<Suggestion> filter(const QList<Suggestion>& suggestions,
                         const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden);

// The candidates the suggestions name (ignoring case), in the agent's order, scored n down
// to 1 with `agent` as their first source; suggestions without a candidate are dropped.
QList<ProjectTerm> terms(const QList<Suggestion>& suggestions,
                         const QList<ProjectTerm>& candidates);

} // namespace ProjectVocabAgent
