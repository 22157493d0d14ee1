/*
 * Joins scan terms with prompt counts by lower-cased word, raises the scores of those used often
 * enough, and sorts and cuts the outcome.
 */
#include "core/vocab/ProjectConversation.h"

#include "core/vocab/VocabText.h"

#include <algorithm>
#include <cmath>

namespace ProjectConversation {

std::optional<QList<ProjectTerm>>
rank(const QList<ProjectTerm>& code, const ClaudeHistory::WordCounts& conversation, qsizetype limit)
{
    QList<std::pair<QString, ProjectTerm>> kept;
    for (const ProjectTerm& term : code) {
        const QString key = term.term.toLower();
        // The count keys are lower-case, so the term must be too; an absent word counts as 0 and
        // drops out.
        const qint64 n = conversation.value(key, 0);
        if (n < minPrompts) {
            continue;
        }
        ProjectTerm ranked = term;
        // The logarithm dampens heavy use: 2 prompts add about 2.2, 100 add about 9.2.
        ranked.score = term.score + 2.0 * std::log(double(n) + 1.0);
        ranked.sources.removeAll(ProjectTermSource::conversation); // a source appears once
        ranked.sources.prepend(ProjectTermSource::conversation);
        ranked.prompts = n;
        kept.append({key, std::move(ranked)});
    }
    if (kept.size() < minResults) {
        return std::nullopt;
    }
    // Equal scores fall back to the lower-case key, and equal keys keep their scan order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.second.score != b.second.score) {
            return a.second.score > b.second.score;
        }
        return VocabText::codePointLess(a.first, b.first);
    });
    QList<ProjectTerm> result;
    // A negative limit acts as 0, giving an empty list rather than no result.
    const qsizetype count = std::min(kept.size(), std::max<qsizetype>(limit, 0));
    for (qsizetype i = 0; i < count; ++i) {
        result.append(std::move(kept[i].second));
    }
    return result;
}

} // namespace ProjectConversation
