#pragma once
// Gathers, over the files of one scan, how each candidate term is spelled, where and in how
// many files it was found; at the end filters the candidates (keeping product, library and
// type names, dropping ordinary words, keywords and noise), scores and ranks them.
//
// Its memory stays bounded whatever the project holds: past `capacity` candidates the
// weakest half (by the best score they could still reach, the earliest met kept on a tie) is
// dropped, except the kept terms and the folder's name. A candidate dropped and met again
// starts afresh. The ranking keeps only the best `limit` in a heap, asks the common-word test
// only of candidates that could still enter it, and stops when told.
#include "core/protocol/SessionTypes.h"
#include "core/vocab/ProjectScan.h"
#include "core/vocab/ProjectTerm.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class ProjectTermCollector
{
public:
    // Candidates held at most before the weakest half goes: an ordinary project's 20 MiB
    // (the Go source tree's read gives about 77,000) never reaches it.
    static constexpr qsizetype defaultCapacity = 131072;

    // `kept`: lower-case terms never dropped and always ranked (the words of the user's
    // prompts).
    explicit ProjectTermCollector(QString rootName, QSet<QString> kept = {},
                                  qsizetype capacity = defaultCapacity);

    // Folds the items of one file into the statistics.
    void add(QStringView path, const QString& contents);

    // The acceptable terms, best first: the best `limit` and every acceptable kept term;
    // the excluded entries' terms and aliases and the hidden lower-case terms are left out.
    // `isCancelled` ends the ranking at once; once `pastDeadline`, it ends with the best
    // ranked so far after at most `limit` more candidates, and sets `*cut`.
    QList<ProjectTerm> terms(const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden,
                             const ProjectScan::IsCommon& isCommon, qsizetype limit,
                             const ProjectScan::IsCancelled& isCancelled = {},
                             const std::function<bool()>& pastDeadline = {},
                             bool* cut = nullptr) const;

    // Whether candidates were dropped to stay within the capacity.
    bool dropped() const { return m_dropped; }

private:
    // A spelling of a term as found, with its weight count.
    struct Form
    {
        QString spelling;
        qint64 count = 0;
    };
    // The statistics of one lower-case term. A scan holds one for every distinct word of the
    // project, so they are kept small: the first spelling inline, files as indices.
    struct Stat
    {
        Form first;
        QList<Form> more;
        ProjectTermSourceSet sources;
        qint64 fileCount = 0;
        qint32 files[3] = {-1, -1, -1}; // the first three files, indices into m_paths
        qint32 lastFile = -1;           // the file that last produced the term
        qint64 order = 0;               // when it was met, for the dropping's ties
    };

    Form& form(Stat& stat, QStringView spelling);
    void fold(QStringView term, ProjectTermSource source, qint32 file);
    static const QString& spelling(const Stat& stat);
    void drop();

    QHash<QString, Stat> m_stats; // by the lower-case term
    QStringList m_paths;          // the files added, in order
    QString m_lower;              // the lower-case form of the term being folded
    QString m_rootName;
    QString m_rootKey; // its lower-case form
    QSet<QString> m_kept;
    qsizetype m_capacity;
    qsizetype m_keptHeld = 0; // kept terms (and the folder's name) among m_stats
    qint64 m_met = 0;
    bool m_dropped = false;
};

namespace ProjectScan {

// Whether a term may be offered, by the first rule that decides.
bool acceptable(const QString& term, ProjectTermSourceSet sources, qint64 fileCount,
                const IsCommon& isCommon);
// The score factor of a term's shape.
double boost(const QString& term, const IsCommon& isCommon);
bool hasInnerUpper(QStringView term);
int humps(QStringView term);

} // namespace ProjectScan
