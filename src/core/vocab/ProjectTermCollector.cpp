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

// What the acceptance rules say before the common-word test, which only the last rule asks.
enum class Verdict { no, yes, unlessCommon };
Verdict verdict(const QString& term, const QString& lower, ProjectTermSourceSet sources,
                qint64 fileCount);

// The strongest source of a set that is not empty.
ProjectTermSource strongest(ProjectTermSourceSet sources)
{
    for (const auto& raw : rawTexts<ProjectTermSource>) {
        if (sources.contains(raw.value)) {
            return raw.value;
        }
    }
    return ProjectTermSource::identifier;
}

// The part of a score that the term's shape does not decide.
double base(const ProjectTermSourceSet& sources, qint64 fileCount)
{
    return weight(strongest(sources)) * std::log(double(std::max<qint64>(fileCount, 1)) + 1.0);
}

} // namespace

ProjectTermCollector::ProjectTermCollector(QString rootName, QSet<QString> kept, qsizetype capacity)
    : m_rootName(std::move(rootName))
    , m_rootKey(m_rootName.toLower())
    , m_kept(std::move(kept))
    , m_capacity(std::max<qsizetype>(capacity, 2))
{}

void ProjectTermCollector::drop()
{
    // By the score a candidate could reach with what it has now (the shape's factor left
    // out); one the rules refuse whatever comes later goes first.
    struct Held
    {
        double potential;
        qint64 order;
        const QString* key;
    };
    std::vector<Held> held;
    held.reserve(std::size_t(m_stats.size()));
    for (auto it = m_stats.cbegin(); it != m_stats.cend(); ++it) {
        const QString& key = it.key();
        if (key == m_rootKey || m_kept.contains(key)) {
            continue;
        }
        const bool refused = key.size() < 3 || key.size() > 40 ||
                             VocabWords::stopwords().contains(key) ||
                             ProjectScan::keywords().contains(key);
        held.push_back({refused ? -1.0 : base(it->sources, it->fileCount), it->order, &key});
    }
    const auto keep = std::min<std::size_t>(std::size_t(m_capacity / 2), held.size());
    std::nth_element(held.begin(), held.begin() + std::ptrdiff_t(keep), held.end(),
                     [](const Held& a, const Held& b) {
                         return a.potential != b.potential ? a.potential > b.potential
                                                           : a.order < b.order;
                     });
    QStringList gone;
    gone.reserve(qsizetype(held.size() - keep));
    for (auto it = held.begin() + std::ptrdiff_t(keep); it != held.end(); ++it) {
        gone.append(*it->key);
    }
    for (const QString& key : gone) {
        m_stats.remove(key);
    }
    m_dropped = m_dropped || !gone.isEmpty();
}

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
        QString key = lower.toString();
        const bool held = key == m_rootKey || m_kept.contains(key);
        if (!held && m_stats.size() - m_keptHeld >= m_capacity) {
            drop();
        }
        m_keptHeld += held ? 1 : 0;
        it = m_stats.emplace(std::move(key), Stat{});
        it->order = m_met++;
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

QList<ProjectTerm>
ProjectTermCollector::terms(const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden,
                            const ProjectScan::IsCommon& isCommon, qsizetype limit,
                            const ProjectScan::IsCancelled& isCancelled,
                            const std::function<bool()>& pastDeadline, bool* cut) const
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

    // Every candidate the rules may still accept, with the best score it can reach: the
    // shape's factor taken as if the word were not common, which is its score unless the
    // common-word test decides. Walked best bound first, a candidate that cannot beat the
    // worst of a full heap ends the walk, so the test is asked of few.
    struct Candidate
    {
        double bound;
        const QString* key;
        const Stat* stat;
        bool kept;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(std::size_t(m_stats.size()) + 1);
    qsizetype keptLeft = 0;
    auto collect = [&](const QString& key, const Stat& stat) {
        if (skip.contains(key)) {
            return;
        }
        const QString& term = spelling(stat);
        if (verdict(term, key, stat.sources, stat.fileCount) == Verdict::no) {
            return;
        }
        const bool kept = m_kept.contains(key);
        keptLeft += kept ? 1 : 0;
        candidates.push_back(
            {ProjectScan::boost(term, {}) * base(stat.sources, stat.fileCount), &key, &stat, kept});
    };
    for (auto it = m_stats.cbegin(); it != m_stats.cend(); ++it) {
        if (!rootStat || it.key() != rootKey) {
            collect(it.key(), it.value());
        }
    }
    if (rootStat) {
        collect(rootKey, *rootStat);
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.bound != b.bound) {
            return a.bound > b.bound;
        }
        return VocabText::codePointLess(*a.key, *b.key);
    });

    // Each term with its key (the lower-case term) for the final order.
    using Ranked = std::pair<QString, ProjectTerm>;
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.second.score != b.second.score) {
            return a.second.score > b.second.score;
        }
        return VocabText::codePointLess(a.first, b.first);
    };
    const auto count = std::size_t(std::max<qsizetype>(limit, 0));
    std::vector<Ranked> heap; // the best `count` of the others, the worst in front
    QList<Ranked> keptTerms;
    qsizetype sinceDeadline = -1; // candidates ranked since the deadline passed
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        if (i % 64 == 0) {
            if (isCancelled && isCancelled()) {
                return {};
            }
            if (sinceDeadline < 0 && pastDeadline && pastDeadline()) {
                sinceDeadline = 0;
            }
        }
        if (sinceDeadline >= 0 && (heap.size() >= count || std::size_t(sinceDeadline) >= count)) {
            if (cut) {
                *cut = true;
            }
            break;
        }
        keptLeft -= candidate.kept ? 1 : 0;
        if (!candidate.kept && heap.size() >= count) {
            // With no room at all (a limit of 0) there is no worst to beat.
            const bool beats =
                count > 0 && (candidate.bound > heap.front().second.score ||
                              (candidate.bound == heap.front().second.score &&
                               VocabText::codePointLess(*candidate.key, heap.front().first)));
            if (!beats) {
                if (keptLeft == 0) {
                    break; // every later candidate is bounded lower still
                }
                continue;
            }
        }
        const Stat& stat = *candidate.stat;
        const QString& term = spelling(stat);
        // Asked once per term: acceptance and the boost share the answer.
        std::optional<bool> common;
        const ProjectScan::IsCommon once = [&](const QString& word) {
            if (!common) {
                common = isCommon ? isCommon(word) : false;
            }
            return *common;
        };
        if (!acceptableLower(term, *candidate.key, stat.sources, stat.fileCount, once)) {
            continue;
        }
        ProjectTerm projectTerm;
        projectTerm.term = term;
        projectTerm.sources = stat.sources.ordered();
        projectTerm.score = ProjectScan::boost(term, once) * base(stat.sources, stat.fileCount);
        for (qint32 file : stat.files) {
            if (file >= 0) {
                projectTerm.files.append(m_paths[file]);
            }
        }
        projectTerm.fileCount = stat.fileCount;
        if (sinceDeadline >= 0) {
            ++sinceDeadline;
        }
        if (candidate.kept) {
            keptTerms.append({*candidate.key, std::move(projectTerm)});
            continue;
        }
        heap.emplace_back(*candidate.key, std::move(projectTerm));
        std::push_heap(heap.begin(), heap.end(), better);
        if (heap.size() > count) {
            std::pop_heap(heap.begin(), heap.end(), better);
            heap.pop_back();
        }
    }

    for (Ranked& ranked : heap) {
        keptTerms.append(std::move(ranked));
    }
    std::sort(keptTerms.begin(), keptTerms.end(), better);
    QList<ProjectTerm> result;
    result.reserve(keptTerms.size());
    for (Ranked& ranked : keptTerms) {
        result.append(std::move(ranked.second));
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
    switch (verdict(term, lower, sources, fileCount)) {
    case Verdict::no:
        return false;
    case Verdict::yes:
        return true;
    case Verdict::unlessCommon:
        break;
    }
    return !(isCommon && isCommon(term));
}

Verdict verdict(const QString& term, const QString& lower, ProjectTermSourceSet sources,
                qint64 fileCount)
{
    if (term.size() < 3 || term.size() > 40) {
        return Verdict::no;
    }
    if (std::all_of(term.begin(), term.end(), [](QChar c) { return c.isNumber(); })) {
        return Verdict::no;
    }
    if (!ProjectScan::hasTermShape(term)) {
        return Verdict::no;
    }
    if (VocabWords::stopwords().contains(lower) || ProjectScan::keywords().contains(lower)) {
        return Verdict::no;
    }
    if (sources.contains(ProjectTermSource::dependency) ||
        sources.contains(ProjectTermSource::projectName)) {
        return Verdict::yes;
    }
    if (term.contains(u'_')) {
        return Verdict::no;
    }
    ProjectTermSourceSet identifierOnly;
    identifierOnly.insert(ProjectTermSource::identifier);
    if (sources == identifierOnly && fileCount < 2) {
        return Verdict::no;
    }
    if (std::none_of(term.begin(), term.end(), isLower)) {
        return Verdict::no;
    }
    if (term.size() <= 3 && std::none_of(term.begin(), term.end(), isUpper)) {
        return Verdict::no;
    }
    if (ProjectScan::hasInnerUpper(term)) {
        return Verdict::yes;
    }
    if (term.contains(u'.') || term.contains(u'-')) {
        return Verdict::yes;
    }
    return Verdict::unlessCommon;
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
