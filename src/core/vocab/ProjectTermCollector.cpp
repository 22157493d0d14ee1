#include "core/vocab/ProjectTermCollector.h"

#include "core/vocab/ProjectTermExtraction.h"
#include "core/vocab/VocabText.h"
#include "core/vocab/VocabWords.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <optional>

ProjectTermCollector::ProjectTermCollector(QString rootName)
    : m_rootName(std::move(rootName))
{}

void ProjectTermCollector::add(QStringView path, const QString& contents)
{
    const QString file = path.toString();
    QSet<QString> met;
    for (const ProjectScan::Item& item : ProjectScan::items(path, contents)) {
        const QString key = item.term.toLower();
        Stat& stat = m_stats[key];
        stat.forms[item.term] += item.source == ProjectTermSource::identifier ? 1 : 10;
        stat.sources.insert(item.source);
        if (!met.contains(key)) {
            met.insert(key);
            ++stat.fileCount;
            if (stat.files.size() < 3) {
                stat.files.append(file);
            }
        }
    }
}

namespace {

// The spelling to offer: the most counted form; on a tie the first in code-point order.
QString spelling(const QHash<QString, qint64>& forms)
{
    QString best;
    qint64 bestCount = -1;
    for (auto it = forms.begin(); it != forms.end(); ++it) {
        if (it.value() > bestCount ||
            (it.value() == bestCount && VocabText::codePointLess(it.key(), best))) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

} // namespace

QList<ProjectTerm> ProjectTermCollector::terms(const QList<UserVocabEntry>& excluding,
                                               const QSet<QString>& hidden,
                                               const ProjectScan::IsCommon& isCommon,
                                               qsizetype limit) const
{
    QSet<QString> skip = hidden;
    for (const UserVocabEntry& entry : excluding) {
        skip.insert(entry.term.toLower());
        for (const QString& alias : entry.aliases) {
            skip.insert(alias.toLower());
        }
    }

    // The folder's name is a term of its own even when no file mentions it. Its entry is
    // kept apart instead of copying every statistic to add one.
    const QString rootKey = m_rootName.toLower();
    std::optional<Stat> rootStat;
    if (!m_rootName.isEmpty()) {
        rootStat = m_stats.value(rootKey);
        if (!m_stats.contains(rootKey)) {
            rootStat->forms.insert(m_rootName, 1);
        }
        rootStat->sources.insert(ProjectTermSource::projectName);
    }

    // Each term with its key (the lower-case term) for the final order.
    QList<std::pair<QString, ProjectTerm>> ranked;
    auto consider = [&](const QString& key, const Stat& stat) {
        if (skip.contains(key)) {
            return;
        }
        const QString term = spelling(stat.forms);
        // Asked once per term: acceptance and the boost share the answer.
        std::optional<bool> common;
        const ProjectScan::IsCommon once = [&](const QString& word) {
            if (!common) {
                common = isCommon ? isCommon(word) : false;
            }
            return *common;
        };
        if (!ProjectScan::acceptable(term, stat.sources, stat.fileCount, once)) {
            return;
        }
        ProjectTerm projectTerm;
        projectTerm.term = term;
        for (ProjectTermSource source : rawValues<ProjectTermSource>()) {
            if (stat.sources.contains(source)) {
                projectTerm.sources.append(source);
            }
        }
        projectTerm.score = ProjectScan::boost(term, once) *
                            (weight(projectTerm.sources.front()) *
                             std::log(double(std::max<qint64>(stat.fileCount, 1)) + 1.0));
        projectTerm.files = stat.files;
        projectTerm.fileCount = stat.fileCount;
        ranked.append({key, std::move(projectTerm)});
    };
    for (auto it = m_stats.begin(); it != m_stats.end(); ++it) {
        if (!rootStat || it.key() != rootKey) {
            consider(it.key(), it.value());
        }
    }
    if (rootStat) {
        consider(rootKey, *rootStat);
    }

    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second.score != b.second.score) {
            return a.second.score > b.second.score;
        }
        return VocabText::codePointLess(a.first, b.first);
    });
    QList<ProjectTerm> result;
    const qsizetype count = std::min(ranked.size(), std::max<qsizetype>(limit, 0));
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        result.append(std::move(ranked[i].second));
    }
    return result;
}

namespace ProjectScan {

bool hasInnerUpper(QStringView term)
{
    if (term.size() < 2) {
        return false;
    }
    const bool innerUpper =
        std::any_of(term.begin() + 1, term.end(), [](QChar c) { return c.isUpper(); });
    const bool anyLower =
        std::any_of(term.begin(), term.end(), [](QChar c) { return c.isLower(); });
    return innerUpper && anyLower;
}

int humps(QStringView term)
{
    int count = 1;
    for (qsizetype i = 1; i < term.size(); ++i) {
        if (term[i].isUpper() && (term[i - 1].isLower() || term[i - 1].isNumber())) {
            ++count;
        }
    }
    return count;
}

bool acceptable(const QString& term, const QSet<ProjectTermSource>& sources, qint64 fileCount,
                const IsCommon& isCommon)
{
    if (term.size() < 3 || term.size() > 40) {
        return false;
    }
    if (std::all_of(term.begin(), term.end(), [](QChar c) { return c.isNumber(); })) {
        return false;
    }
    if (!hasTermShape(term)) {
        return false;
    }
    const QString lower = term.toLower();
    if (VocabWords::stopwords().contains(lower) || keywords().contains(lower)) {
        return false;
    }
    if (sources.contains(ProjectTermSource::dependency) ||
        sources.contains(ProjectTermSource::projectName)) {
        return true;
    }
    if (term.contains(u'_')) {
        return false;
    }
    if (sources.size() == 1 && sources.contains(ProjectTermSource::identifier) && fileCount < 2) {
        return false;
    }
    if (!std::any_of(term.begin(), term.end(), [](QChar c) { return c.isLower(); })) {
        return false;
    }
    if (term.size() <= 3 &&
        !std::any_of(term.begin(), term.end(), [](QChar c) { return c.isUpper(); })) {
        return false;
    }
    if (hasInnerUpper(term)) {
        return true;
    }
    if (term.contains(u'.') || term.contains(u'-')) {
        return true;
    }
    return !(isCommon && isCommon(term));
}

double boost(const QString& term, const IsCommon& isCommon)
{
    double factor;
    if (hasInnerUpper(term) || term.contains(u'.') || term.contains(u'-')) {
        factor = 1.2;
    } else {
        factor = (isCommon && isCommon(term)) ? 1.0 : 1.5;
    }
    if (humps(term) >= 4) {
        factor *= 0.5;
    }
    return factor;
}

} // namespace ProjectScan
