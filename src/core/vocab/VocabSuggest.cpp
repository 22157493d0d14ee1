#include "core/vocab/VocabSuggest.h"

#include "core/common/InternetDate.h"
#include "core/common/JsonFields.h"
#include "core/common/JsonFile.h"
#include "core/vocab/VocabText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

const QString kDate = QStringLiteral("date");
const QString kWords = QStringLiteral("words");
const QString kSamples = QStringLiteral("samples");
const QString kDismissed = QStringLiteral("dismissed");

constexpr qsizetype minWordLength = 3;
constexpr qsizetype maxWordLength = 40;

// Compiled once, here, so that concurrent callers only ever match against finished
// patterns. \S is white space in the Unicode sense, as in the addresses a user dictates.
QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

const QRegularExpression& skipPattern()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral("(?:https?://|www\\.)\\S+|\\S+@\\S+"),
                 QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& latinPattern()
{
    static const QRegularExpression pattern =
        compiled(QStringLiteral("[A-Za-z][A-Za-z0-9]*(?:[._\\-][A-Za-z0-9]+)*\\+*"),
                 QRegularExpression::NoPatternOption);
    return pattern;
}

const QRegularExpression& katakanaPattern()
{
    static const QRegularExpression pattern = compiled(
        QStringLiteral("[\\x{30A1}-\\x{30FA}\\x{30FC}]{3,}"), QRegularExpression::NoPatternOption);
    return pattern;
}

QSet<QString> makeStopwords()
{
    static const char english[] =
        "the and for are but not you all any can had her was one our out day get has him his "
        "how man new now old see two way who boy did its let put say she too use that with "
        "have this will your from they know want been good much some time very when come here "
        "just like long make many more only over such take than them well were what about "
        "after again also back because before being between both could each even first going "
        "into last most must never other really should since still then there these think "
        "those through under until where which while would yeah okay yes please thanks thank "
        "sorry maybe actually something anything everything nothing someone already always "
        "file files code test tests error errors data function server client app apps user "
        "users page pages text line lines list item items name value values type types build "
        "run fix add update change changes check issue issues bug bugs feature version branch "
        "commit merge push pull review api apis url json html css";
    static const char katakana[] = "テスト ファイル エラー データ コード サーバー ユーザー ページ "
                                   "メール メッセージ ボタン アプリ バージョン";
    QSet<QString> set;
    for (const char* list : {english, katakana})
        for (const QString& word : QString::fromUtf8(list).split(u' ', Qt::SkipEmptyParts))
            set.insert(word);
    return set;
}

// A word's key for counting and exclusion: lower case, canonical form.
QString key(const QString& word)
{
    return VocabText::canonical(word.toLower());
}

struct Match
{
    qsizetype start;
    QString text;
};

} // namespace

std::optional<VocabSample> VocabSample::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    const QString date = fields.required<QString>(kDate);
    QStringList words = fields.required<QStringList>(kWords);
    if (!fields.ok())
        return std::nullopt;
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

const QSet<QString>& stopwords()
{
    static const QSet<QString> set = makeStopwords();
    return set;
}

QStringList words(const QString& in)
{
    QString text = in;
    text.replace(skipPattern(), QStringLiteral(" "));

    // The two patterns never match overlapping text, so ordering their matches by start
    // gives every word in text order.
    std::vector<Match> matches;
    for (const QRegularExpression* pattern : {&latinPattern(), &katakanaPattern()}) {
        QRegularExpressionMatchIterator it = pattern->globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            matches.push_back(Match{m.capturedStart(), m.captured()});
        }
    }
    std::sort(matches.begin(), matches.end(),
              [](const Match& a, const Match& b) { return a.start < b.start; });

    const QSet<QString>& stop = stopwords();
    QStringList result;
    QSet<QString> taken;
    for (const Match& match : matches) {
        // Both patterns match single UTF-16 units, one character each.
        if (match.text.size() < minWordLength || match.text.size() > maxWordLength)
            continue;
        const QString lower = match.text.toLower();
        if (stop.contains(lower) || taken.contains(lower))
            continue;
        taken.insert(lower);
        result.append(match.text);
    }
    return result;
}

void record(const QString& text, const QDateTime& at, VocabSuggestState& into)
{
    QStringList found = words(text);
    if (!found.isEmpty())
        into.samples.prepend(VocabSample{at, std::move(found)});
    prune(into, at);
}

void prune(VocabSuggestState& state, const QDateTime& now)
{
    state.samples.removeIf(
        [&now](const VocabSample& sample) { return sample.date.msecsTo(now) > maxAge * 1000; });
    if (state.samples.size() > maxSamples)
        state.samples.resize(maxSamples);
}

QList<VocabSuggestion> suggestions(const VocabSuggestState& state,
                                   const QList<UserVocabEntry>& excluding, const QDateTime& now)
{
    QSet<QString> excluded;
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
        if (sample.date.msecsTo(now) > maxAge * 1000)
            continue;
        for (const QString& word : sample.words) {
            const QString k = key(word);
            if (excluded.contains(k))
                continue;
            Tally& tally = tallies[k];
            ++tally.count;
            ++tally.spellings[word];
            if (!tally.latest.isValid() || sample.date > tally.latest)
                tally.latest = sample.date;
        }
    }

    std::vector<std::pair<QString, const Tally*>> ranked;
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it)
        if (it->count >= minCount)
            ranked.emplace_back(it.key(), &it.value());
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

VocabSuggestState state(const QByteArray& fromFile)
{
    const std::optional<QJsonObject> document = Json::parseObject(fromFile);
    if (!document)
        return {};
    JsonFields fields(*document);
    VocabSuggestState result;
    result.samples = fields.required<QList<VocabSample>>(kSamples);
    result.dismissed = fields.required<QStringList>(kDismissed);
    if (!fields.ok())
        return {};
    return result;
}

} // namespace VocabSuggest
