#pragma once
// A candidate vocabulary term of a project and the tags of where it was found. The scan, the
// prompt-history ranking and the agent's selection all pass lists of ProjectTerm.
#include "core/common/RawText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Where a term was found, strongest first: the order of rawValues<ProjectTermSource>() is the
// order of a term's sources.
enum class ProjectTermSource {
    agent,        // picked by the coding agent
    conversation, // used in the user's prompts to the coding agent
    projectName,  // the folder's name, the root package.json name, the top README's title
    dependency,   // a dependency manifest
    docs,         // Markdown documentation
    declaration,  // a name declared in code
    identifier,   // an identifier in code
};

template <>
inline constexpr auto rawTexts<ProjectTermSource> = std::to_array<RawText<ProjectTermSource>>({
    {ProjectTermSource::agent, "agent"},
    {ProjectTermSource::conversation, "conversation"},
    {ProjectTermSource::projectName, "projectName"},
    {ProjectTermSource::dependency, "dependency"},
    {ProjectTermSource::docs, "docs"},
    {ProjectTermSource::declaration, "declaration"},
    {ProjectTermSource::identifier, "identifier"},
});

// A set of sources, one bit per case.
class ProjectTermSourceSet
{
public:
    void insert(ProjectTermSource source) { m_bits |= bit(source); }
    bool contains(ProjectTermSource source) const { return (m_bits & bit(source)) != 0; }
    bool isEmpty() const { return m_bits == 0; }
    bool operator==(const ProjectTermSourceSet&) const = default;

    // The members in the order of the cases, strongest first.
    QList<ProjectTermSource> ordered() const;

private:
    static unsigned bit(ProjectTermSource source) { return 1u << unsigned(source); }
    unsigned m_bits = 0;
};

// The ranking weight of a source: 6.0, 5.5, 5.0, 4.0, 2.5, 2.0, 1.0 in the order above.
double weight(ProjectTermSource source);

struct ProjectTerm
{
    QString term;                     // the spelling to offer
    double score = 0;                 // higher is better
    QList<ProjectTermSource> sources; // without repeats, strongest first
    QStringList files;                // up to three relative paths, in reading order
    qint64 fileCount = 0;             // files read that produced the term
    qint64 prompts = 0;               // prompts to the coding agent that use it (0 from a scan)

    bool operator==(const ProjectTerm&) const = default;
};
