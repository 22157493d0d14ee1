#pragma once
// Rules of the user's own vocabulary list: its limits, how alias text is parsed, how an
// entry is checked and added, and what part of a list goes into a start message.
#include "core/protocol/SessionTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace UserVocab {

// Most entries in the list, and most entries sent in one start message.
inline constexpr qsizetype maxEntries = 50;
// Longest term or alias, in characters (grapheme clusters).
inline constexpr qsizetype maxLength = 40;
// Most aliases per term.
inline constexpr qsizetype maxAliases = 3;

// Why an entry was refused, in the order the checks run.
enum class AddError {
    empty,          // the term is empty after trimming
    tooLong,        // the term or an alias is longer than maxLength characters
    tooManyAliases, // more than maxAliases remain after parsing
    duplicate,      // the list already has the term, ignoring case
    full,           // the list already has maxEntries entries
};

// The aliases of typed text, split at ",", "、" and "，", trimmed, without empty pieces and
// exact repeats, in their order.
QStringList parseAliases(const QString& text);

// Whether an entry's term equals `term` ignoring case. Aliases are not compared.
bool contains(const QString& term, const QList<UserVocabEntry>& in);

// Appends the trimmed term with its parsed aliases (less any equal to the term), or
// answers why not and leaves the list as it was.
std::optional<AddError> add(const QString& term, const QString& aliasesText,
                            QList<UserVocabEntry>& to);

// The start message's vocabulary: nothing for a command session or an empty list, else
// at most the first maxEntries entries.
std::optional<QList<UserVocabEntry>> startField(const QList<UserVocabEntry>& entries,
                                                SessionKind kind);

} // namespace UserVocab
