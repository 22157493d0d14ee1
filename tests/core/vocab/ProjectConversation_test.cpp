/*
 * Checks how terms found in code are ranked again by the prompts that mention them. A term stays
 * if at least two prompts hold it, gains 2 * ln(1 + prompts) on its score, and is sorted by the
 * new score. If fewer than five terms stay, rank answers nullopt.
 */
#include "core/vocab/ProjectConversation.h"

#include "VocabPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Terms made here differ only in text and score, so nothing else can decide their order.
ProjectTerm term(const QString& text, double score)
{
    return ProjectTerm{text, score, {ProjectTermSource::declaration}, {"a.go"}, 1, 0};
}

QStringList termsOf(const QList<ProjectTerm>& terms)
{
    QStringList result;
    for (const ProjectTerm& t : terms) {
        result.append(t.term);
    }
    return result;
}

} // namespace

TEST(ProjectConversation, QualifyingTermsGainTheBonusAndTheSource)
{
    // Once is dropped with a single prompt despite its score of 9. Nine reaches 0 + 2 ln 10 =
    // 4.61, Gamma 0.5 + 2 ln 4 = 3.27, and delta 0.5 + 2 ln 3 = 2.70. alpha and Beta tie at 3.20
    // and are ordered by name ignoring case.
    const QList<ProjectTerm> code = {term("Once", 9),    term("Beta", 1),    term("alpha", 1),
                                     term("Gamma", 0.5), term("delta", 0.5), term("Nine", 0)};
    const ClaudeHistory::WordCounts counts = {{"once", 1},  {"beta", 2},  {"alpha", 2},
                                              {"gamma", 3}, {"delta", 2}, {"nine", 9}};
    const std::optional<QList<ProjectTerm>> ranked = ProjectConversation::rank(code, counts, 30);
    ASSERT_TRUE(ranked);
    EXPECT_EQ(termsOf(*ranked), QStringList({"Nine", "Gamma", "alpha", "Beta", "delta"}));
    const ProjectTerm& nine = ranked->at(0);
    EXPECT_NEAR(nine.score, 2 * std::log(10.0), 1e-12);
    EXPECT_EQ(nine.prompts, 9);
    EXPECT_EQ(nine.sources, QList<ProjectTermSource>(
                                {ProjectTermSource::conversation, ProjectTermSource::declaration}));
    EXPECT_EQ(nine.files, QStringList({"a.go"}));
    EXPECT_NEAR(ranked->at(2).score, 1 + 2 * std::log(3.0), 1e-12);

    EXPECT_EQ(ProjectConversation::rank(code, counts, 2)->size(), 2);
    // The limit applies after the check for five terms, so a limit of 0 gives an empty list, not
    // nullopt.
    EXPECT_EQ(ProjectConversation::rank(code, counts, 0), QList<ProjectTerm>());
    ClaudeHistory::WordCounts four = counts;
    four.remove("delta");
    EXPECT_EQ(ProjectConversation::rank(code, four, 30), std::nullopt);
    EXPECT_EQ(ProjectConversation::rank(code, {}, 30), std::nullopt);
}

TEST(ProjectConversation, EqualScoresAndTermsKeepTheirOrder)
{
    ProjectTerm first = term("Same", 1);
    ProjectTerm second = term("same", 1);
    second.files = {"b.go"};
    const QList<ProjectTerm> code = {first, second, term("x1x", 1), term("y1y", 1), term("z1z", 1)};
    // Both spellings find the lower-case key. The three other terms only bring the number up to
    // the five that rank needs.
    const ClaudeHistory::WordCounts counts = {{"same", 2}, {"x1x", 2}, {"y1y", 2}, {"z1z", 2}};
    const std::optional<QList<ProjectTerm>> ranked = ProjectConversation::rank(code, counts, 30);
    ASSERT_TRUE(ranked);
    EXPECT_EQ(termsOf(*ranked), QStringList({"Same", "same", "x1x", "y1y", "z1z"}));
    EXPECT_EQ(ranked->at(1).files, QStringList({"b.go"}));
}
