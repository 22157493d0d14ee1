/*
 * Follows dictated text from its words to suggested vocabulary. record splits a text with
 * VocabWords::words, stores the words as a dated sample and prunes old ones; suggestions then
 * counts the samples that hold a word and leaves out known and dismissed ones. The state is a
 * plain value that the caller passes in with the current time, so the tests can build any history
 * directly. The last tests send that state through its compact JSON form.
 */
#include "core/vocab/VocabSuggest.h"
#include "core/vocab/VocabWords.h"

#include "VocabPrinters.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace {

const QDateTime kNow(QDate(2025, 3, 31), QTime(8, 15, 30), Qt::UTC);

// Counts back from kNow, so a larger number is an older sample and a negative one lies in the
// future.
VocabSample sample(qint64 secondsAgo, QStringList words)
{
    return VocabSample{kNow.addSecs(-secondsAgo), std::move(words)};
}

QStringList terms(const QList<VocabSuggestion>& list)
{
    QStringList out;
    for (const VocabSuggestion& s : list)
        out.append(s.term + u'=' + QString::number(s.count));
    return out;
}

} // namespace

// The tokenizer's own table is in VocabWords_test; these are the dictation texts it adds.
TEST(VocabSuggestWords, DictatedTextsGiveTheirWords)
{
    struct Case
    {
        const char* text;
        QStringList words;
    };
    const Case cases[] = {
        {"go to Kubernetes", {"Kubernetes"}},
        {"dev@example.com 에게 Vite", {"Vite"}},
        {"2fa v2 abc123 123abc", {"abc123", "abc"}},
        {"Vite と ヴィート と Rust", {"Vite", "ヴィート", "Rust"}},
        {"スーパー・ベース", {"スーパー", "ベース"}},
        // Unicode white space ends an address as a space does.
        {"https://a.b\u3000Tailwind", {"Tailwind"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VocabWords::words(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(VocabSuggestWords, CallableFromManyThreadsAtOnce)
{
    const QString text = QStringLiteral("Supabase と Postgres で node_modules を https://x.y 消す "
                                        "スーパーベース Deploy deploy");
    const QStringList expected{"Supabase", "Postgres", "node_modules", "スーパーベース", "Deploy"};
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so the counters need no lock. The vector has its full
    // size before the threads start, because growing it would move the slots under them.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value, since the loop changes it while the thread runs; the rest
        // outlives the threads and is taken by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (VocabWords::words(text) != expected)
                    ++wrong[t];
        });
    }
    // The counts may be read only after the joins, and destroying a thread that was not joined
    // would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::accumulate(wrong.begin(), wrong.end(), 0), 0);
}

TEST(VocabSuggestState, RecordAddsSamplesWithWordsAndAlwaysPrunes)
{
    VocabSuggestState state;
    state.samples = {sample(VocabSuggest::maxAge + 1, {"Old"}),
                     sample(VocabSuggest::maxAge, {"Edge"})};
    // The old sample sits behind the edge one only to show pruning keeps the order.
    std::swap(state.samples[0], state.samples[1]);
    // The text gives no words, so no sample is added, yet the sample one second over the limit
    // still goes. The one exactly at the limit stays.
    VocabSuggest::record(QStringLiteral("안녕하세요"), kNow, state);
    EXPECT_EQ(state.samples, QList<VocabSample>({sample(VocabSuggest::maxAge, {"Edge"})}));

    VocabSuggest::record(QStringLiteral("Use Kubernetes and Helm"), kNow, state);
    EXPECT_EQ(state.samples.size(), 2);
    // New samples go to the front, which keeps the list newest first.
    EXPECT_EQ(state.samples.first(), (VocabSample{kNow, {"Kubernetes", "Helm"}}));

    VocabSuggestState full;
    // One text more than the limit: word0, the oldest, falls off the end, and word300 down to
    // word1 remain.
    for (int i = 0; i < 301; ++i)
        VocabSuggest::record(QStringLiteral("word%1").arg(i), kNow.addSecs(i), full);
    EXPECT_EQ(full.samples.size(), VocabSuggest::maxSamples);
    EXPECT_EQ(full.samples.first().words, QStringList{"word300"});
    EXPECT_EQ(full.samples.last().words, QStringList{"word1"});

    // A sample dated a minute ahead is kept, and pruning leaves the dismissed words alone.
    VocabSuggestState future{{sample(-60, {"Later"})}, {"gone"}};
    VocabSuggest::prune(future, kNow);
    EXPECT_EQ(future.samples.size(), 1);
    EXPECT_EQ(future.dismissed, QStringList{"gone"});
}

TEST(VocabSuggestState, SuggestsWordsOfThreeRecentSamples)
{
    const qint64 edge = VocabSuggest::maxAge;
    // Tensor reaches three only because tensor in the third sample counts as the same word. Helm
    // has two samples so far.
    VocabSuggestState state{{sample(0, {"Tensor", "Vite"}), sample(10, {"Tensor", "Vite"}),
                             sample(edge, {"tensor", "Helm"}), sample(edge + 1, {"Vite"}),
                             sample(20, {"Helm"})},
                            {}};
    // Vite's third sample is a second too old; Helm's oldest counts, exactly 30 days.
    EXPECT_EQ(terms(VocabSuggest::suggestions(state, {}, kNow)), QStringList{"Tensor=3"});
    state.samples.append(sample(30, {"Helm"}));
    // Equal counts: the word used last comes first.
    EXPECT_EQ(terms(VocabSuggest::suggestions(state, {}, kNow)),
              QStringList({"Tensor=3", "Helm=3"}));
}

TEST(VocabSuggestState, SpellingCountsThenCodePointsPickTheTerm)
{
    // Each spelling gets a sample of its own, one second older than the one before it.
    const auto term = [](QStringList spellings) {
        VocabSuggestState state;
        for (qsizetype i = 0; i < spellings.size(); ++i)
            state.samples.append(sample(i, {spellings[i]}));
        const auto list = VocabSuggest::suggestions(state, {}, kNow);
        return list.isEmpty() ? QString()
                              : list.first().term + u'=' + QString::number(list.first().count);
    };
    EXPECT_EQ(term({"Tensor", "Tensor", "tensor"}), "Tensor=3");
    // With one use each, TENSOR is chosen because E comes before e in code point order. The count
    // still covers all three spellings.
    EXPECT_EQ(term({"TENSOR", "Tensor", "tensor"}), "TENSOR=3");
    EXPECT_EQ(term({"tensor", "tensor", "Tensor"}), "tensor=3");
    EXPECT_EQ(term({"tensor", "tensor"}), "");
}

TEST(VocabSuggestState, OrdersByCountThenLatestUseThenWordAndKeepsEight)
{
    VocabSuggestState state;
    // alpha..iota in 3 samples each, all at the same times; kappa in 4; lambda latest.
    const QStringList same{"iota",  "theta", "eta",  "zeta", "epsilon",
                           "delta", "gamma", "beta", "alpha"};
    // The loop puts each word at 100, 200 and 300 seconds ago, so the nine words tie on count and
    // latest use and only the alphabet can order them.
    for (int i = 1; i <= 3; ++i) {
        QStringList words = same;
        words.append(QStringLiteral("kappa"));
        state.samples.append(sample(100 * i, words));
    }
    state.samples.append(sample(400, {"kappa"}));
    // lambda also has three samples, but its latest use is 1 second ago against 100, which puts it
    // ahead of alpha. Of eleven candidates eight are kept, so iota, theta and zeta fall off.
    state.samples.prepend(sample(1, {"lambda"}));
    state.samples.append(sample(500, {"lambda"}));
    state.samples.append(sample(600, {"lambda"}));
    EXPECT_EQ(terms(VocabSuggest::suggestions(state, {}, kNow)),
              QStringList({"kappa=4", "lambda=3", "alpha=3", "beta=3", "delta=3", "epsilon=3",
                           "eta=3", "gamma=3"}));
}

TEST(VocabSuggestState, VocabularyAndDismissedWordsAreNeverSuggested)
{
    VocabSuggestState state;
    // Three samples bring all four words up to the threshold, so a word missing from the result
    // was filtered out, not too rare.
    for (int i = 0; i < 3; ++i)
        state.samples.append(sample(i, {"Tensor", "Kubectl", "Supabase", "Grafana"}));
    // The dismissed word is stored once in lower case and still blocks Tensor as it was spoken.
    VocabSuggest::dismiss(QStringLiteral("TENSOR"), state);
    VocabSuggest::dismiss(QStringLiteral("tensor"), state);
    EXPECT_EQ(state.dismissed, QStringList{"tensor"});
    // An alias blocks a word just as a term does, in either case: KUBECTL stops Kubectl, and
    // supabase stops Supabase.
    const QList<UserVocabEntry> vocabulary{
        {QStringLiteral("Postgres"), {QStringLiteral("KUBECTL")}},
        {QStringLiteral("supabase"), {}}};
    EXPECT_EQ(terms(VocabSuggest::suggestions(state, vocabulary, kNow)), QStringList{"Grafana=3"});
}

TEST(VocabSuggestFile, CompactFormRoundTripsByteForByte)
{
    const VocabSuggestState state{
        {VocabSample{kNow, {"Kubernetes", "スーパーベース"}}, VocabSample{kNow.addDays(-1), {}}},
        {"tensor", "a/b"}};
    const QByteArray bytes = VocabSuggest::fileData(state);
    // Unlike the project file there is no indentation and no newline at the end. Keys are sorted
    // and slashes escaped, and a sample without words is still written.
    EXPECT_EQ(
        bytes.toStdString(),
        R"({"dismissed":["tensor","a\/b"],"samples":[{"date":"2025-03-31T08:15:30Z",)"
        R"("words":["Kubernetes","スーパーベース"]},{"date":"2025-03-30T08:15:30Z","words":[]}]})");
    EXPECT_EQ(VocabSuggest::state(bytes), state);
    EXPECT_EQ(VocabSuggest::fileData(VocabSuggest::state(bytes)), bytes);

    VocabSuggestState fractional{{VocabSample{kNow.addMSecs(400), {"Vite"}}}, {}};
    EXPECT_EQ(VocabSuggest::state(VocabSuggest::fileData(fractional)).samples.first().date, kNow);
}

TEST(VocabSuggestFile, AnyFaultReadsAsTheEmptyState)
{
    // Both keys are required, and nothing is salvaged: one bad sample also loses the dismissed
    // word x beside it.
    for (const char* bytes : {
             "",
             "[]",
             "{}",
             R"({"samples":[]})",
             R"({"dismissed":[]})",
             R"({"samples":[{"date":"2025-03-31T08:15:30.5Z","words":["a"]}],"dismissed":["x"]})",
             R"({"samples":[{"date":"2025-03-31T08:15:30Z"}],"dismissed":["x"]})",
             R"({"samples":[{"date":"2025-03-31T08:15:30Z","words":[1]}],"dismissed":[]})",
             R"({"samples":[],"dismissed":[null]})",
             R"({"samples":{},"dismissed":[]})",
         }) {
        EXPECT_EQ(VocabSuggest::state(bytes), VocabSuggestState{}) << bytes;
    }
    // Spacing, unknown keys and either form of the slash are accepted. The time 09:15:30 at +01:00
    // is the same instant as kNow.
    const VocabSuggestState plain = VocabSuggest::state(
        R"( { "samples" : [ { "date" : "2025-03-31T09:15:30+01:00", "words" : [ "a/b" ], "x" : 1 } ],
              "dismissed" : [ "c\/d" ], "other" : null } )");
    EXPECT_EQ(plain, (VocabSuggestState{{VocabSample{kNow, {"a/b"}}}, {"c/d"}}));
}
