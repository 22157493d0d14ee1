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
    struct Stat
    {
        QHash<QString, qint64> forms; // spelling as found -> weight count
        QSet<ProjectTermSource> sources;
        QStringList files; // the first three files that produced the term
        qint64 fileCount = 0;
    };

    explicit ProjectTermCollector(QString rootName);

    // Folds the items of one file into the statistics.
    void add(QStringView path, const QString& contents);

    // The acceptable terms, best first, at most `limit`; the excluded entries' terms and
    // aliases and the hidden lower-case terms are left out.
    QList<ProjectTerm> terms(const QList<UserVocabEntry>& excluding, const QSet<QString>& hidden,
                             const ProjectScan::IsCommon& isCommon, qsizetype limit) const;

    const QHash<QString, Stat>& stats() const { return m_stats; }

private:
    QHash<QString, Stat> m_stats; // by the lower-case term
    QString m_rootName;
};

namespace ProjectScan {

// Whether a term may be offered, by the first rule that decides.
bool acceptable(const QString& term, const QSet<ProjectTermSource>& sources, qint64 fileCount,
                const IsCommon& isCommon);
// The score factor of a term's shape.
double boost(const QString& term, const IsCommon& isCommon);
bool hasInnerUpper(QStringView term);
int humps(QStringView term);

} // namespace ProjectScan
