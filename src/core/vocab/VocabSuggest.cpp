/*
 * Turns past dictations into vocabulary suggestions. A dictation's words enter the state through
 * record, which also prunes it; suggestions then tallies the kept samples without changing them,
 * leaves out dismissed words and existing vocabulary, and ranks the rest. The state lives with the
 * caller and travels to and from its file through fileData and decode. Samples must stay newest
 * first, because pruning by number cuts from the end.
 */
#include "core/vocab/VocabSuggest.h"

#include "core/common/InternetDate.h"
#include "core/common/JsonFields.h"
#include "core/common/JsonFile.h"
#include "core/vocab/VocabText.h"
#include "core/vocab/VocabWords.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kDate = QStringLiteral("date");
const QString kWords = QStringLiteral("words");
const QString kSamples = QStringLiteral("samples");
const QString kDismissed = QStringLiteral("dismissed");

// A word's key for counting and exclusion: lower case, canonical form.
QString key(const QString& word)
{
    // Lowering alone would keep a composed é and an e with a combining accent apart; the canonical
    // form makes them one key.
    return VocabText::canonical(word.toLower());
}

} // namespace

std::optional<VocabSample> VocabSample::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    const QString date = fields.required<QString>(kDate);
    QStringList words = fields.required<QStringList>(kWords);
    if (!fields.ok())
        return std::nullopt;
    // An unreadable date rejects the whole sample, as a missing field does.
    const std::optional<QDateTime> when = InternetDate::parse(date);
    if (!when)
        return std::nullopt;
    return VocabSample{*when, std::move(words)};
}

QJsonValue VocabSample::toJson() const
{
    return QJsonObject{{kDate, InternetDate::format(date)},
                       {kWords, QJsonArray::fromStringList(words)}};
}

namespace VocabSuggest {

void record(const QString& text, const QDateTime& at, VocabSuggestState& into)
{
    QStringList found = VocabWords::words(text);
    // Prepending keeps the list newest first, as prune needs. A text without candidate words adds
    // no sample, yet old ones are still pruned.
    if (!found.isEmpty())
        into.samples.prepend(VocabSample{at, std::move(found)});
    prune(into, at);
}

void prune(VocabSuggestState& state, const QDateTime& now)
{
    // maxAge is in seconds and msecsTo in milliseconds, hence the factor. A sample exactly 30 days
    // old gives 2,592,000,000 and stays; one dated in the future gives a negative age and stays
    // too.
    state.samples.removeIf(
        [&now](const VocabSample& sample) { return sample.date.msecsTo(now) > maxAge * 1000; });
    // Runs after the age test, so expired samples take up none of the 300 places; the cut drops
    // the tail, which holds the oldest.
    if (state.samples.size() > maxSamples)
        state.samples.resize(maxSamples);
}

QList<VocabSuggestion> suggestions(const VocabSuggestState& state,
                                   const QList<UserVocabEntry>& excluding, const QDateTime& now)
{
    QSet<QString> excluded;
    // dismiss stores its words lower-cased, so only the canonical form is applied here; vocabulary
    // terms and aliases keep their case and need the full key.
    for (const QString& word : state.dismissed)
        excluded.insert(VocabText::canonical(word));
    for (const UserVocabEntry& entry : excluding) {
        excluded.insert(key(entry.term));
        for (const QString& alias : entry.aliases)
            excluded.insert(key(alias));
    }

    struct Tally
    {
        qint64 count = 0;
        QHash<QString, qint64> spellings;
        QDateTime latest;
    };
    QHash<QString, Tally> tallies;
    for (const VocabSample& sample : state.samples) {
        // The state is const here and may have aged since it was last pruned, so the age limit is
        // applied again.
        if (sample.date.msecsTo(now) > maxAge * 1000)
            continue;
        for (const QString& word : sample.words) {
            const QString k = key(word);
            if (excluded.contains(k))
                continue;
            Tally& tally = tallies[k];
            // A word stands once in a recorded sample, so this counts dictations, not utterances:
            // said five times in one dictation, it adds 1.
            ++tally.count;
            ++tally.spellings[word];
            // A new tally has an invalid date, which the first sample replaces whatever its own
            // date is.
            if (!tally.latest.isValid() || sample.date > tally.latest)
                tally.latest = sample.date;
        }
    }

    // The pointers refer into tallies, which must not be changed from here on.
    std::vector<std::pair<QString, const Tally*>> ranked;
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it)
        if (it->count >= minCount)
            ranked.emplace_back(it.key(), &it.value());
    // The hash gives its keys in no fixed order. Since keys are unique, the last comparison
    // settles every tie, so equal input gives the same ranking and the same cut at maxSuggestions.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second->count != b.second->count)
            return a.second->count > b.second->count;
        if (a.second->latest != b.second->latest)
            return a.second->latest > b.second->latest;
        return VocabText::codePointLess(a.first, b.first);
    });
    if (qsizetype(ranked.size()) > maxSuggestions)
        ranked.resize(maxSuggestions);

    QList<VocabSuggestion> result;
    for (const auto& [k, tally] : ranked) {
        QString best;
        qint64 bestCount = 0;
        // The most frequent spelling wins, and a tie goes to the lower one in code-point order,
        // again to be independent of hash order: with Redis and redis seen twice each, Redis is
        // chosen, as R comes before r.
        for (auto it = tally->spellings.cbegin(); it != tally->spellings.cend(); ++it) {
            if (it.value() > bestCount ||
                (it.value() == bestCount && VocabText::codePointLess(it.key(), best))) {
                best = it.key();
                bestCount = it.value();
            }
        }
        result.append(VocabSuggestion{best, tally->count});
    }
    return result;
}

void dismiss(const QString& word, VocabSuggestState& in)
{
    const QString lower = word.toLower();
    const bool known = std::any_of(in.dismissed.cbegin(), in.dismissed.cend(),
                                   [&](const QString& d) { return VocabText::same(d, lower); });
    if (!known)
        in.dismissed.append(lower);
}

QByteArray fileData(const VocabSuggestState& state)
{
    QJsonArray samples;
    for (const VocabSample& sample : state.samples)
        samples.append(sample.toJson());
    return JsonFile::bytes(
        QJsonObject{{kSamples, samples}, {kDismissed, QJsonArray::fromStringList(state.dismissed)}},
        QJsonDocument::Compact);
}

std::optional<VocabSuggestState> decode(const QByteArray& fromFile)
{
    const std::optional<QJsonObject> document = Json::parseObject(fromFile);
    if (!document)
        return std::nullopt;
    JsonFields fields(*document);
    VocabSuggestState result;
    result.samples = fields.required<QList<VocabSample>>(kSamples);
    result.dismissed = fields.required<QStringList>(kDismissed);
    // One check covers both fields; a state with only one of them readable is refused whole.
    if (!fields.ok())
        return std::nullopt;
    return result;
}

VocabSuggestState state(const QByteArray& fromFile)
{
    return decode(fromFile).value_or(VocabSuggestState{});
}

} // namespace VocabSuggest
