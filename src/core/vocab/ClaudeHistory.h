#pragma once
// The coding agent's prompt history (".claude/history.jsonl" in the home folder, one JSON
// object per line, appended by the agent; only read here): the recent prompts of one project
// and, for every word, in how many of them it occurs.
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace ClaudeHistory {

// Oldest prompt taken, in seconds (180 days); a prompt exactly this old is taken.
inline constexpr double maxAge = 15552000;
// Most prompts taken, the newest.
inline constexpr qsizetype maxPrompts = 3000;
// Longest line read from the file, in bytes; a longer line is passed over unread (a prompt
// with a pasted log can be long, a line of this size is no prompt anyone typed).
inline constexpr qsizetype maxLineBytes = 1024 * 1024;

// From a lower-case word to the number of prompts that use it.
using WordCounts = QHash<QString, qint64>;

// The history file inside the home folder.
QString filePath(const QString& home);

// The prompt texts of the lines whose "project" is `root` or a folder inside it, newest
// (last line) first, no older than maxAge before `now`, at most maxPrompts. `root` is a
// standard absolute path.
QStringList prompts(const QStringList& lines, const QString& root, const QDateTime& now);

// The same prompts read straight from the history file: the bytes are decoded as UTF-8 with
// replacement characters and split at every line break; a line over maxLineBytes is skipped
// without being held in memory. A device that cannot be read gives no prompts.
QStringList readPrompts(QIODevice& file, const QString& root, const QDateTime& now);

// The cleaned prompt of a "display" text: trimmed, an agent slash command's word dropped;
// none when nothing is left.
std::optional<QString> promptText(const QString& display);

// For each lower-cased word of the tokenizer (VocabWords::words), the number of prompts
// that use it.
WordCounts wordCounts(const QStringList& prompts);

} // namespace ClaudeHistory
