#include "core/vocab/ProjectTerm.h"

double weight(ProjectTermSource source)
{
    switch (source) {
    case ProjectTermSource::agent:
        return 6.0;
    case ProjectTermSource::conversation:
        return 5.5;
    case ProjectTermSource::projectName:
        return 5.0;
    case ProjectTermSource::dependency:
        return 4.0;
    case ProjectTermSource::docs:
        return 2.5;
    case ProjectTermSource::declaration:
        return 2.0;
    case ProjectTermSource::identifier:
        return 1.0;
    }
    return 0;
}

QList<ProjectTermSource> ProjectTermSourceSet::ordered() const
{
    QList<ProjectTermSource> result;
    for (ProjectTermSource source : rawValues<ProjectTermSource>()) {
        if (contains(source)) {
            result.append(source);
        }
    }
    return result;
}
