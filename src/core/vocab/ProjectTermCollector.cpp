#include "core/vocab/ProjectTermCollector.h"

#include "core/vocab/ProjectTermExtraction.h"
#include "core/vocab/VocabText.h"
#include "core/vocab/VocabWords.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool acceptableLower(const QString& term, const QString& lower, ProjectTermSourceSet sources,
                     qint64 fileCount, const ProjectScan::IsCommon& isCommon);

} // namespace

ProjectTermCollector::ProjectTermCollector(QString rootName)
    : m_rootName(std::move(rootName))
{}

ProjectTermCollector::Form& ProjectTermCollector::form(Stat& stat, QStringView spelling)
{
    if (stat.first.spelling.isNull()) {
        stat.first.spelling = spelling.toString();
        return stat.first;
    }
    if (stat.first.spelling == spelling) {
        return stat.first;
    }
    for (Form& other : stat.more) {
        if (other.spelling == spelling) {
            return other;
        }
    }
    stat.more.append({spelling.toString(), 0});
    return stat.more.back();
}

void ProjectTermCollector::fold(QStringView term, ProjectTermSource source, qint32 file)
{
    // The key is looked up through a view of the lower-case form: a string is made only for a
    // term met for the first time (most items are repeats of known terms).
    QStringView lower = term;
    QString unicodeLower;
    bool ascii = true;
    bool upper = false;
    for (QChar c : term) {
        ascii = ascii && c.unicode() < 0x80;
        upper = upper || (c.unicode() >= 'A' && c.unicode() <= 'Z');
    }
    if (!ascii) {
        unicodeLower = term.toString().toLower();
        lower = unicodeLower;
    } else if (upper) {
        m_lower.resize(term.size());
        for (qsizetype i = 0; i < term.size(); ++i) {
            const char16_t c = term[i].unicode();
            m_lower[i] = QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c);
        }
        lower = m_lower;
    }
    auto it = m_stats.find(QString::fromRawData(lower.data(), lower.size()));
    if (it == m_stats.end()) {
        it = m_stats.emplace(lower.toString(), Stat{});
    }
    Stat& stat = it.value();
    form(stat, term).count += source == ProjectTermSource::identifier ? 1 : 10;
    stat.sources.insert(source);
    if (stat.lastFile != file) {
        stat.lastFile = file;
        if (stat.fileCount < 3) {
            stat.files[stat.fileCount] = file;
        }
        ++stat.fileCount;
    }
}

void ProjectTermCollector::add(QStringView path, const QString& contents)
{
    const auto file = qint32(m_paths.size());
    m_paths.append(path.toString());
    ProjectScan::forEachItem(path, contents, [&](QStringView term, ProjectTermSource source) {
        fold(term, source, file);
    });
}

// The spelling to offer: the most counted form; on a tie the first in code-point order.
const QString& ProjectTermCollector::spelling(const Stat& stat)
{
    const Form* best = &stat.first;
    for (const Form& other : stat.more) {
        if (other.count > best->count ||
            (other.count == best->count &&
             VocabText::codePointLess(other.spelling, best->spelling))) {
            best = &other;
        }
    }
    return best->spelling;
}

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
            rootStat->first = {m_rootName, 1};
        }
        rootStat->sources.insert(ProjectTermSource::projectName);
    }

    // Each term with its key (the lower-case term) for the final order.
    QList<std::pair<QString, ProjectTerm>> ranked;
    auto consider = [&](const QString& key, const Stat& stat) {
        if (skip.contains(key)) {
            return;
        }
        const QString& term = spelling(stat);
        // Asked once per term: acceptance and the boost share the answer.
        std::optional<bool> common;
        const ProjectScan::IsCommon once = [&](const QString& word) {
            if (!common) {
                common = isCommon ? isCommon(word) : false;
            }
            return *common;
        };
        if (!acceptableLower(term, key, stat.sources, stat.fileCount, once)) {
            return;
        }
        ProjectTerm projectTerm;
        projectTerm.term = term;
        projectTerm.sources = stat.sources.ordered();
        projectTerm.score = ProjectScan::boost(term, once) *
                            (weight(projectTerm.sources.front()) *
                             std::log(double(std::max<qint64>(stat.fileCount, 1)) + 1.0));
        for (qint32 file : stat.files) {
            if (file >= 0) {
                projectTerm.files.append(m_paths[file]);
            }
        }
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

namespace {

bool isLower(QChar c)
{
    return c.isLower();
}

bool isUpper(QChar c)
{
    return c.isUpper();
}

bool acceptableLower(const QString& term, const QString& lower, ProjectTermSourceSet sources,
                     qint64 fileCount, const ProjectScan::IsCommon& isCommon)
{
    if (term.size() < 3 || term.size() > 40) {
        return false;
    }
    if (std::all_of(term.begin(), term.end(), [](QChar c) { return c.isNumber(); })) {
        return false;
    }
    if (!ProjectScan::hasTermShape(term)) {
        return false;
    }
    if (VocabWords::stopwords().contains(lower) || ProjectScan::keywords().contains(lower)) {
        return false;
    }
    if (sources.contains(ProjectTermSource::dependency) ||
        sources.contains(ProjectTermSource::projectName)) {
        return true;
    }
    if (term.contains(u'_')) {
        return false;
    }
    ProjectTermSourceSet identifierOnly;
    identifierOnly.insert(ProjectTermSource::identifier);
    if (sources == identifierOnly && fileCount < 2) {
        return false;
    }
    if (std::none_of(term.begin(), term.end(), isLower)) {
        return false;
    }
    if (term.size() <= 3 && std::none_of(term.begin(), term.end(), isUpper)) {
        return false;
    }
    if (ProjectScan::hasInnerUpper(term)) {
        return true;
    }
    if (term.contains(u'.') || term.contains(u'-')) {
        return true;
    }
    return !(isCommon && isCommon(term));
}

} // namespace

namespace ProjectScan {

bool hasInnerUpper(QStringView term)
{
    if (term.size() < 2) {
        return false;
    }
    return std::any_of(term.begin() + 1, term.end(), isUpper) &&
           std::any_of(term.begin(), term.end(), isLower);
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

bool acceptable(const QString& term, ProjectTermSourceSet sources, qint64 fileCount,
                const IsCommon& isCommon)
{
    return acceptableLower(term, term.toLower(), sources, fileCount, isCommon);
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
