#pragma once
// Words the user keeps dictating, offered as vocabulary: each dictation's candidate words
// are kept as a dated sample, and a word in at least three samples of the last 30 days that
// is neither in the vocabulary nor dismissed is suggested. The words of a dictation are
// those of VocabWords::words; every function here may run on any thread at once.
#include "core/protocol/SessionTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One recorded dictation.
struct VocabSample
{
    QDateTime date;
    QStringList words; // spelled as dictated, in text order, distinct ignoring case

    bool operator==(const VocabSample&) const = default;

    // "date" (an internet date-time with whole seconds) and "words" are required.
    static std::optional<VocabSample> fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
};

// The state kept in "vocab-suggest.json".
struct VocabSuggestState
{
    QList<VocabSample> samples; // newest first
    QStringList dismissed;      // lower case, in the order rejected

    bool operator==(const VocabSuggestState&) const = default;
};

struct VocabSuggestion
{
    QString term;     // the spelling seen most often
    qint64 count = 0; // counted samples holding the word

    bool operator==(const VocabSuggestion&) const = default;
};

namespace VocabSuggest {

inline constexpr qsizetype maxSamples = 300;
inline constexpr qint64 maxAge = 2'592'000; // seconds: 30 days
inline constexpr qint64 minCount = 3;
inline constexpr qsizetype maxSuggestions = 8;

// Adds the text's words as the newest sample when it has any, then prunes against `at`.
void record(const QString& text, const QDateTime& at, VocabSuggestState& into);

// Keeps the samples at most maxAge old (a future one too), then the newest maxSamples.
void prune(VocabSuggestState& state, const QDateTime& now);

// Best first, at most maxSuggestions: by count, then the latest use, then the lower-cased
// word in code-point order.
QList<VocabSuggestion> suggestions(const VocabSuggestState& state,
                                   const QList<UserVocabEntry>& excluding, const QDateTime& now);

// Appends the lower-cased word to the dismissed words unless it is there already.
void dismiss(const QString& word, VocabSuggestState& in);

// Compact JSON, keys sorted, dates in whole UTC seconds.
QByteArray fileData(const VocabSuggestState& state);

// The state of a file, or none when the bytes are no state (the owner of the file keeps
// such a file before its next save).
std::optional<VocabSuggestState> decode(const QByteArray& fromFile);

// The state of a file; any failure gives the empty state.
VocabSuggestState state(const QByteArray& fromFile);

} // namespace VocabSuggest
