/*
 * Checks the round trip of asking a command-line agent to choose vocabulary terms. Ranked terms
 * and terms from code are merged into one pool, the pool is written into a prompt, and the prompt
 * becomes the last command argument. The reply is parsed into suggestions, which are filtered
 * against known and hidden terms and matched back to the candidates. No process is started: the
 * replies are JSON built by the helpers below.
 */
#include "core/vocab/ProjectVocabAgent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "VocabPrinters.h"

#include <gtest/gtest.h>

namespace ProjectVocabAgent {
// GoogleTest finds this printer through the namespace of the argument, so it has to stand beside
// Suggestion and not in the unnamed namespace of the tests.
inline void PrintTo(const Suggestion& suggestion, std::ostream* out)
{
    *out << suggestion.term.toStdString() << " [" << suggestion.aliases.join(u',').toStdString()
         << ']';
}
} // namespace ProjectVocabAgent

namespace {

using ProjectVocabAgent::Suggestion;

ProjectTerm term(const QString& text,
                 QList<ProjectTermSource> sources = {ProjectTermSource::identifier},
                 qint64 prompts = 0, qint64 fileCount = 1)
{
    // Every term made here has the score 1.5 and the same path. A different score in a result
    // therefore shows that it was ranked anew, and the same path that the candidate's data was
    // carried over.
    return ProjectTerm{text, 1.5, sources, {QStringLiteral("src/a.ts")}, fileCount, prompts};
}

QList<ProjectTerm> numbered(const QString& prefix, int count)
{
    QList<ProjectTerm> list;
    for (int i = 0; i < count; ++i)
        list.append(term(prefix + QString::number(i)));
    return list;
}

// A reply of the CLI whose "result" is the given text.
QByteArray reply(const QString& result, const QJsonValue& isError = false)
{
    // isError is a JSON value and not a bool, so that a test can also send a text in that field.
    return QJsonDocument(QJsonObject{{"type", "result"}, {"is_error", isError}, {"result", result}})
        .toJson(QJsonDocument::Compact);
}

QString array(const QJsonArray& elements)
{
    return QString::fromUtf8(QJsonDocument(elements).toJson(QJsonDocument::Compact));
}

QJsonObject pick(const QString& text, QJsonArray aliases = {})
{
    return QJsonObject{{"term", text}, {"aliases", aliases}};
}

} // namespace

TEST(ProjectVocabAgent, ArgumentVectorAsTheCliTakesIt)
{
    const QList<ProjectTerm> candidates{term("Supabase")};
    const QStringList args = ProjectVocabAgent::arguments(candidates, QStringLiteral("haiku"));
    // The whole vector is compared in order, since an option and its value are separate elements.
    // The "--" ends the options, so the prompt after it is not read as one, whatever it begins
    // with.
    const QStringList expected{"-p",
                               "--model",
                               "haiku",
                               "--max-turns",
                               "1",
                               "--tools",
                               "",
                               "--disallowedTools",
                               "Read",
                               "Grep",
                               "Glob",
                               "Bash",
                               "Edit",
                               "Write",
                               "NotebookEdit",
                               "WebFetch",
                               "WebSearch",
                               "Agent",
                               "Task",
                               "TodoWrite",
                               "--strict-mcp-config",
                               "--setting-sources",
                               "",
                               "--output-format",
                               "json",
                               "--no-session-persistence",
                               "--",
                               ProjectVocabAgent::prompt(candidates)};
    EXPECT_EQ(args, expected);
    EXPECT_EQ(args.size(), 28);
}

TEST(ProjectVocabAgent, PromptListsTheFirstEightyCandidateLines)
{
    // Candidates are numbered from 0, so the eightieth and last line must be t79. The first one is
    // replaced by a term with two sources and its own counts, to show how each field is written.
    QList<ProjectTerm> candidates = numbered("t", 100);
    candidates[0] =
        term("Supabase", {ProjectTermSource::dependency, ProjectTermSource::identifier}, 3, 2);
    const QString prompt = ProjectVocabAgent::prompt(candidates);
    // The instruction, in Korean, asks for at most 30 terms from the list, each with up to three
    // aliases giving Korean and Japanese readings, as a bare JSON array. The parser holds the
    // reply to the same limits of 30 and three, so the numbers have to change together.
    const QString head = QString::fromUtf8(
        "아래는 한 소프트웨어 프로젝트에서 뽑은 사전 후보 낱말이다(대화 = 사용자가 Claude Code에 "
        "이 낱말을 쓴 프롬프트 수, 파일 = 코드에서 나온 파일 수, 출처 = 뽑힌 곳). 이 중에서 음성 "
        "받아쓰기 사전에 넣을 만한 것(제품\u00b7서비스\u00b7라이브러리\u00b7프로젝트 고유 이름처럼 "
        "받아쓰기가 틀리기 쉬운 것. 흔한 영어 낱말과 받아쓰기가 이미 잘 적는 이름은 빼기)을 최대 "
        "30개 고르고, 각 낱말에 한국어 읽는 소리(한글)와 일본어 읽는 소리(가타카나)를 aliases로 "
        "붙여라(합해 3개까지). 목록에 없는 낱말은 넣지 마라. 도구를 쓰지 말고 바로 답하라. 다른 글 "
        "없이 JSON 배열만 답하라. 예: [{\"term\": \"Supabase\", \"aliases\": [\"수파베이스\", "
        "\"スーパーベース\"]}]\n\n후보:\n");
    ASSERT_TRUE(prompt.startsWith(head));
    const QStringList lines = prompt.mid(head.size()).split(u'\n');
    // An exact count of 80 also shows that no newline follows the last candidate, because split
    // would then return an extra empty line.
    ASSERT_EQ(lines.size(), 80);
    EXPECT_EQ(lines.first(),
              QString::fromUtf8("Supabase | 대화 3번 | 파일 2개 | dependency,identifier"));
    EXPECT_EQ(lines.last(), QString::fromUtf8("t79 | 대화 0번 | 파일 1개 | identifier"));
    EXPECT_EQ(ProjectVocabAgent::prompt({}), head);
}

TEST(ProjectVocabAgent, PoolPutsRankedTermsFirstWithoutRepeats)
{
    QList<ProjectTerm> ranked = numbered("r", 50);
    ranked[1] = term("Vite", {ProjectTermSource::conversation}, 4);
    QList<ProjectTerm> code = numbered("c", 100);
    // Two entries from code repeat ranked terms, one of them in another case. Both are skipped, so
    // after the 50 ranked terms come c2 to c31, which are 30 more and fill the pool of 80.
    code[0] = term("VITE");
    code[1] = term("r0");
    const QList<ProjectTerm> pool = ProjectVocabAgent::pool(ranked, code);
    ASSERT_EQ(pool.size(), 80);
    EXPECT_EQ(pool.mid(0, 50), ranked);
    EXPECT_EQ(pool[50].term, "c2");
    // Of the two spellings the ranked one stays, together with its prompt count.
    EXPECT_EQ(pool[1].prompts, 4);
    EXPECT_EQ(pool.last().term, "c31");
}

TEST(ProjectVocabAgent, ParseRefusals)
{
    const QString good = array({pick("Supabase")});
    struct Case
    {
        const char* name;
        QByteArray output;
        qint32 exit;
    };
    // Each row must give no value at all, which keeps a failed reply apart from a list of
    // suggestions. The array is read from the first "[" to the last "]", so "[1] {} [x]" fails to
    // parse as a whole though it begins with a valid array. An empty array, or one without a
    // usable term, counts as a failure too.
    const Case cases[] = {
        {"exit status 1", reply(good), 1},
        {"killed status", reply(good), -9},
        {"error reply", reply(good, true), 0},
        {"not JSON", "Error: not logged in", 0},
        {"top level array", good.toUtf8(), 0},
        {"no result", R"({"is_error":false})", 0},
        {"result not a text", R"({"result":[{"term":"Supabase"}]})", 0},
        {"no bracket", reply("I could not find any terms."), 0},
        {"only ] before [", reply("] then ["), 0},
        {"array does not parse", reply("[{\"term\": }]"), 0},
        {"bracketed object", reply("[1] {} [x]"), 0},
        {"empty array", reply("[]"), 0},
        {"no usable term",
         reply(array({QJsonObject{{"term", 3}}, 7, pick("   "), QJsonObject{{"name", "x"}}})), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectVocabAgent::parse(c.output, c.exit), std::nullopt) << c.name;
    // An "is_error" that is no Boolean is ignored.
    EXPECT_TRUE(ProjectVocabAgent::parse(reply(good, "true"), 0).has_value());
}

TEST(ProjectVocabAgent, ParseReadsTheArrayInsideProse)
{
    const QString text =
        QStringLiteral("Here you go:\n```json\n") +
        array({pick("Supabase", {"수파베이스", "スーパーベース"}), pick(" Vite\n")}) +
        QStringLiteral("\n```\nThose are the picks.");
    EXPECT_EQ(ProjectVocabAgent::parse(reply(text), 0),
              (QList<Suggestion>{{"Supabase", {"수파베이스", "スーパーベース"}}, {"Vite", {}}}));
}

TEST(ProjectVocabAgent, ParseTrimsLimitsAndDeduplicates)
{
    // 40 characters is the longest term taken; one more letter and the entry is dropped.
    const QString forty(40, u'a');
    // For Redis, the empty alias, the second A and the alias equal to the term are skipped, and
    // the limit of three is reached at B, so C and D are lost. The alias "redis" stays because
    // aliases are compared exactly, while the later term REDIS is dropped as a repeat regardless
    // of case. Aliases that are not an array, or elements that are not text, are ignored without
    // losing the term.
    const QJsonArray elements{
        pick(forty),
        pick(forty + u'b'),
        pick("Redis", {"", "A", "A", "Redis", "redis", " B ", "C", "D"}),
        pick("REDIS", {"other"}),
        QJsonObject{{"term", "Helm"}, {"aliases", "헬름"}},
        QJsonObject{{"term", "Kafka"}, {"aliases", QJsonArray{1, "카프카", QJsonValue()}}},
    };
    EXPECT_EQ(
        ProjectVocabAgent::parse(reply(array(elements)), 0),
        (QList<Suggestion>{
            {forty, {}}, {"Redis", {"A", "redis", "B"}}, {"Helm", {}}, {"Kafka", {"카프카"}}}));

    QJsonArray many;
    // 35 terms are cut to the first 30, term0 to term29, so the reply's own order decides which
    // stay.
    for (int i = 0; i < 35; ++i)
        many.append(pick(QStringLiteral("term%1").arg(i)));
    const auto read = ProjectVocabAgent::parse(reply(array(many)), 0);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 30);
    EXPECT_EQ(read->last().term, "term29");
}

TEST(ProjectVocabAgent, FilterDropsKnownAndHiddenTerms)
{
    // Supabase falls to an entry spelled in lower case, Kubectl to an alias in capitals and Helm
    // to the hidden "helm". The two that remain keep their order.
    const QList<Suggestion> suggestions{
        {"Supabase", {}}, {"Kubectl", {}}, {"Grafana", {}}, {"Helm", {}}, {"Vite", {}}};
    const QList<UserVocabEntry> excluding{{"Postgres", {"KUBECTL"}}, {"supabase", {}}};
    // Hidden terms are taken as stored: "Vite" is hidden as lower case only.
    const QSet<QString> hidden{"helm", "Vite"};
    EXPECT_EQ(ProjectVocabAgent::filter(suggestions, excluding, hidden),
              (QList<Suggestion>{{"Grafana", {}}, {"Vite", {}}}));
}

TEST(ProjectVocabAgent, TermsFollowTheAgentsOrderWithNewScores)
{
    // Two candidates differ only in case. The first has to win, and its prompts, file count and
    // sources show which of them was used.
    const QList<ProjectTerm> candidates{term("supabase", {ProjectTermSource::dependency}, 2, 5),
                                        term("Vite"), term("SUPABASE", {ProjectTermSource::docs})};
    const QList<Suggestion> suggestions{
        {"Vite", {}}, {"Unknown", {}}, {"Supabase", {"수파베이스"}}};
    const QList<ProjectTerm> picked = ProjectVocabAgent::terms(suggestions, candidates);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[0].term, "Vite");
    // Scores count down from the number of terms matched, not of those suggested. Unknown is no
    // candidate and takes no place, so the two matches get 2.0 and 1.0.
    EXPECT_EQ(picked[0].score, 2.0);
    EXPECT_EQ(picked[0].sources,
              (QList<ProjectTermSource>{ProjectTermSource::agent, ProjectTermSource::identifier}));
    EXPECT_EQ(picked[1].term, "supabase"); // the candidate's own spelling, the first of two
    EXPECT_EQ(picked[1].score, 1.0);
    EXPECT_EQ(picked[1].sources,
              (QList<ProjectTermSource>{ProjectTermSource::agent, ProjectTermSource::dependency}));
    EXPECT_EQ(picked[1].prompts, 2);
    EXPECT_EQ(picked[1].fileCount, 5);
    EXPECT_EQ(picked[1].files, QStringList{"src/a.ts"});
    // When no suggestion matches a candidate the result is empty; a term the agent made up is
    // never added.
    EXPECT_TRUE(ProjectVocabAgent::terms({{"Nothing", {}}}, candidates).isEmpty());
}
