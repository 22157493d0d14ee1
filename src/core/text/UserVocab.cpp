/*
 * Turns typed term and alias text into a checked entry of the caller's list, and cuts that list to
 * what a session start may carry. The add step parses the aliases first, then runs the limit and
 * duplicate checks, and touches the list last. Nothing is stored here: the list belongs to the
 * caller.
 */
#include "core/text/UserVocab.h"

#include "core/text/Graphemes.h"

#include <algorithm>

namespace UserVocab {
namespace {

bool isSeparator(QChar c)
{
    return c == u',' || c == u'\u3001' || c == u'\uFF0C';
}

// Texts that differ only in how a character is composed are the same text to the user.
bool sameText(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

QStringList parseAliases(const QString& text)
{
    QStringList aliases;
    qsizetype start = 0;
    // Runs one step past the end so that the last piece is closed like the others: "a, b,,a" gives
    // "a", "b", an empty piece and a second "a", of which "a" and "b" stay.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text.at(i)))
            continue;
        const QString piece = text.mid(start, i - start).trimmed();
        start = i + 1;
        if (piece.isEmpty())
            continue;
        // Case counts here, unlike in contains(): "Qt" and "qt" are two aliases.
        const bool seen =
            std::any_of(aliases.cbegin(), aliases.cend(),
                        [&piece](const QString& kept) { return sameText(kept, piece); });
        if (!seen)
            aliases.append(piece);
    }
    return aliases;
}

bool contains(const QString& term, const QList<UserVocabEntry>& in)
{
    const QString wanted = term.normalized(QString::NormalizationForm_C);
    return std::any_of(in.cbegin(), in.cend(), [&wanted](const UserVocabEntry& entry) {
        return entry.term.normalized(QString::NormalizationForm_C)
                   .compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

std::optional<AddError> add(const QString& term, const QString& aliasesText,
                            QList<UserVocabEntry>& to)
{
    const QString trimmed = term.trimmed();
    QStringList aliases = parseAliases(aliasesText);
    // Removed before the count check, so the term "Qt" with "a,b,c,Qt" has three aliases and
    // passes.
    aliases.removeIf([&trimmed](const QString& alias) { return sameText(alias, trimmed); });

    if (trimmed.isEmpty())
        return AddError::empty;
    if (Graphemes::count(trimmed) > maxLength)
        return AddError::tooLong;
    if (std::any_of(aliases.cbegin(), aliases.cend(),
                    [](const QString& alias) { return Graphemes::count(alias) > maxLength; }))
        return AddError::tooLong;
    if (aliases.size() > maxAliases)
        return AddError::tooManyAliases;
    if (contains(trimmed, to))
        return AddError::duplicate;
    if (to.size() >= maxEntries)
        return AddError::full;
    // Reached after all the checks, so a refusal leaves no partial change.
    to.append(UserVocabEntry{trimmed, aliases});
    return std::nullopt;
}

std::optional<QList<UserVocabEntry>> startField(const QList<UserVocabEntry>& entries,
                                                SessionKind kind)
{
    if (kind == SessionKind::command || entries.isEmpty())
        return std::nullopt;
    // A shorter list comes back whole.
    return entries.mid(0, maxEntries);
}

} // namespace UserVocab
