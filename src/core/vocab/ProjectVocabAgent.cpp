/*
 * Builds the command line for the agent's run and turns what the run prints into scored project
 * terms. Data passes through in order: pool merges the candidates, arguments wraps the prompt made
 * from them, parse reads the output into suggestions, filter takes out the excluded ones, and
 * terms exchanges the rest for candidates. terms needs the candidates the prompt showed, or good
 * picks find no match. pool, filter and terms match by lowered, while parse detects repeats with
 * VocabText::folded.
 */
#include "core/vocab/ProjectVocabAgent.h"

#include "core/common/JsonFields.h"
#include "core/text/Graphemes.h"
#include "core/vocab/VocabText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace ProjectVocabAgent {

namespace {

constexpr qsizetype maxLength = 40; // characters of a term or an alias
// The request text states this limit too (합해 3개까지), so a change here has to be made there as well.
constexpr qsizetype maxAliases = 3;

// The request before the number of terms, and after it up to the example.
const char requestStart[] = "아래는 한 소프트웨어 프로젝트에서 뽑은 사전 후보 낱말이다(대화 = "
                            "사용자가 Claude Code에 이 낱말을 쓴 프롬프트 수, 파일 = "
                            "코드에서 나온 파일 수, 출처 = 뽑힌 곳). 이 중에서 음성 받아쓰기 "
                            "사전에 넣을 만한 것(제품·서비스·라이브러리·프로젝트 고유 이름처럼 "
                            "받아쓰기가 틀리기 쉬운 것. 흔한 영어 낱말과 받아쓰기가 이미 잘 적는 "
                            "이름은 빼기)을 최대 ";
const char requestEnd[] =
    "개 고르고, 각 낱말에 한국어 읽는 소리(한글)와 일본어 읽는 소리(가타카나)를 "
    "aliases로 붙여라(합해 3개까지). 목록에 없는 낱말은 넣지 마라. "
    "도구를 쓰지 말고 바로 답하라. 다른 글 없이 JSON 배열만 답하라. "
    "예: ";
const char example[] = R"([{"term": "Supabase", "aliases": ["수파베이스", "スーパーベース"]}])";

// A key under which terms that differ only in case are the same.
QString lowered(const QString& text)
{
    return VocabText::canonical(text.toLower());
}

// "Supabase | 대화 3번 | 파일 2개 | dependency,identifier"
QString line(const ProjectTerm& term)
{
    QStringList sources;
    for (ProjectTermSource source : term.sources)
        sources.append(toRaw(source));
    return term.term + QString::fromUtf8(" | 대화 ") + QString::number(term.prompts) +
           QString::fromUtf8("번 | 파일 ") + QString::number(term.fileCount) +
           QString::fromUtf8("개 | ") + sources.join(u',');
}

// Trimmed and 1 to maxLength characters long, or none.
std::optional<QString> usable(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Measured after trimming and in graphemes, so surrounding blanks do not count and a letter
    // with a combining mark counts once.
    if (trimmed.isEmpty() || Graphemes::count(trimmed) > maxLength)
        return std::nullopt;
    return trimmed;
}

} // namespace

const QStringList& deniedTools()
{
    static const QStringList tools{"Read",      "Grep",  "Glob",         "Bash",
                                   "Edit",      "Write", "NotebookEdit", "WebFetch",
                                   "WebSearch", "Agent", "Task",         "TodoWrite"};
    return tools;
}

QList<ProjectTerm> pool(const QList<ProjectTerm>& ranked, const QList<ProjectTerm>& code)
{
    QList<ProjectTerm> result;
    QSet<QString> added;
    for (const QList<ProjectTerm>* list : {&ranked, &code}) {
        for (const ProjectTerm& term : *list) {
            // Checked before each term, so the code list only fills what the ranking leaves: 70
            // distinct ranked terms and 30 from code, 5 of them repeats, give 80, with 15 of the
            // 25 new ones left out.
            if (result.size() >= maxCandidates)
                return result;
            const QString key = lowered(term.term);
            if (added.contains(key))
                continue;
            added.insert(key);
            result.append(term);
        }
    }
    return result;
}

QString prompt(const QList<ProjectTerm>& candidates)
{
    QStringList lines;
    // first(n) requires n to lie within the list, hence the smaller of the two counts.
    for (const ProjectTerm& term : candidates.first(std::min(candidates.size(), maxCandidates)))
        lines.append(line(term));
    return QString::fromUtf8(requestStart) + QString::number(maxTerms) +
           QString::fromUtf8(requestEnd) + QString::fromUtf8(example) +
           QString::fromUtf8("\n\n후보:\n") + lines.join(u'\n');
}

QStringList arguments(const QList<ProjectTerm>& candidates, const QString& model)
{
    // An option's value must directly follow it. The denied tools go in as separate arguments,
    // ended by the next option, and the prompt comes last behind "--", so that its text is not
    // read as an option or as one more tool name.
    QStringList args{"-p", "--model", model,     "--max-turns",
                     "1",  "--tools", QString(), "--disallowedTools"};
    args += deniedTools();
    args += QStringList{"--strict-mcp-config",
                        "--setting-sources",
                        QString(),
                        "--output-format",
                        "json",
                        "--no-session-persistence",
                        "--",
                        prompt(candidates)};
    return args;
}

std::optional<QList<Suggestion>> parse(const QByteArray& output, qint32 exitCode)
{
    if (exitCode != 0)
        return std::nullopt;
    const std::optional<QJsonObject> reply = Json::parseObject(output);
    if (!reply)
        return std::nullopt;
    if (Json::read<bool>(reply->value(QLatin1String("is_error"))) == true)
        return std::nullopt;
    const std::optional<QString> result =
        Json::read<QString>(reply->value(QLatin1String("result")));
    if (!result)
        return std::nullopt;

    // Prose or a fenced block around the array does not matter.
    const qsizetype open = result->indexOf(u'[');
    // Cutting from the first "[" to the last "]" keeps the alias arrays nested inside whole: in
    // 'Here: [{"term": "Qt", "aliases": ["큐트"]}] Done' only the words around the outer array fall
    // away. A stray bracket in the prose widens the cut, and text that then fails to parse gives
    // none.
    const qsizetype close = result->lastIndexOf(u']');
    if (open < 0 || close < 0 || open > close)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(result->mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;

    QList<Suggestion> suggestions;
    QSet<QString> taken;
    for (const QJsonValue& element : document.array()) {
        if (suggestions.size() >= maxTerms)
            break;
        const std::optional<QString> rawTerm =
            element.isObject()
                ? Json::read<QString>(element.toObject().value(QLatin1String("term")))
                : std::nullopt;
        // A malformed element costs only itself; the rest of the reply is still read.
        if (!rawTerm)
            continue;
        const std::optional<QString> term = usable(*rawTerm);
        // A repeat is dropped together with its aliases; they are not merged into the first one.
        if (!term || taken.contains(VocabText::folded(*term)))
            continue;
        taken.insert(VocabText::folded(*term));

        Suggestion suggestion{*term, {}};
        // A missing or non-array member reads as an empty array, so the term stays, without
        // aliases.
        for (const QJsonValue& value :
             element.toObject().value(QLatin1String("aliases")).toArray()) {
            // Counts the aliases kept, so unusable or repeated ones and those equal to the term
            // take up no place.
            if (suggestion.aliases.size() >= maxAliases)
                break;
            if (!value.isString())
                continue;
            const std::optional<QString> alias = usable(value.toString());
            if (!alias || VocabText::same(*alias, *term))
                continue;
            const bool repeated =
                std::any_of(suggestion.aliases.cbegin(), suggestion.aliases.cend(),
                            [&](const QString& kept) { return VocabText::same(kept, *alias); });
            if (!repeated)
                suggestion.aliases.append(*alias);
        }
        suggestions.append(std::move(suggestion));
    }
    if (suggestions.isEmpty())
        return std::nullopt;
    return suggestions;
}

QList<Suggestion> filter(const QList<Suggestion>& suggestions,
                         const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden)
{
    QSet<QString> excluded;
    // Not lowered here, so hidden terms must arrive in lower case: "supabase" drops a suggested
    // "Supabase", while a hidden "Supabase" would match nothing, as the keys looked up are
    // lowered.
    for (const QString& term : hidden)
        excluded.insert(VocabText::canonical(term));
    for (const UserVocabEntry& entry : excluding) {
        excluded.insert(lowered(entry.term));
        for (const QString& alias : entry.aliases)
            excluded.insert(lowered(alias));
    }
    QList<Suggestion> result;
    for (const Suggestion& suggestion : suggestions)
        if (!excluded.contains(lowered(suggestion.term)))
            result.append(suggestion);
    return result;
}

QList<ProjectTerm> terms(const QList<Suggestion>& suggestions, const QList<ProjectTerm>& candidates)
{
    // Holds pointers into candidates, which outlives the map and is not changed here. Of
    // candidates that differ only in case, the first is used.
    QHash<QString, const ProjectTerm*> byTerm;
    for (const ProjectTerm& candidate : candidates) {
        const QString key = lowered(candidate.term);
        if (!byTerm.contains(key))
            byTerm.insert(key, &candidate);
    }
    QList<ProjectTerm> picked;
    // An unknown key gives a null pointer, which is how a term the agent made up drops out.
    for (const Suggestion& suggestion : suggestions)
        if (const ProjectTerm* candidate = byTerm.value(lowered(suggestion.term)))
            picked.append(*candidate);
    // Taken after the drops, so the scores have no gaps: four suggestions with one unknown give 3,
    // 2, 1. Scores and sources are set on copies, and the candidates keep theirs.
    const qsizetype n = picked.size();
    for (qsizetype i = 0; i < n; ++i) {
        picked[i].score = double(n - i);
        picked[i].sources.prepend(ProjectTermSource::agent);
    }
    return picked;
}

} // namespace ProjectVocabAgent
