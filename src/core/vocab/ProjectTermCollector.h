#pragma once
// Gathers, over the files of one scan, how each candidate term is spelled, where and in how
// many files it was found; at the end filters the candidates (keeping product, library and
// type names, dropping ordinary words, keywords and noise), scores and ranks them.
#include "core/protocol/SessionTypes.h"
#include "core/vocab/ProjectScan.h"
#include "core/vocab/ProjectTerm.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

class ProjectTermCollector
{
public:
    explicit ProjectTermCollector(QString rootName);

    // Folds the items of one file into the statistics.
    void add(QStringView path, const QString& contents);

    // The acceptable terms, best first, at most `limit`; the excluded entries' terms and
    // aliases and the hidden lower-case terms are left out.
    QList<ProjectTerm> terms(const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden,
                             const ProjectScan::IsCommon& isCommon, qsizetype limit) const;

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
    };

    Form& form(Stat& stat, QStringView spelling);
    void fold(QStringView term, ProjectTermSource source, qint32 file);
    static const QString& spelling(const Stat& stat);

    QHash<QString, Stat> m_stats; // by the lower-case term
    QStringList m_paths;          // the files added, in order
    QString m_lower;              // the lower-case form of the term being folded
    QString m_rootName;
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
