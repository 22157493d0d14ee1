#pragma once
// Every registered project's vocabulary, in the order the projects were added: the whole
// content of "projects.json". Roots are compared as whole texts (canonically equivalent
// forms are equal; case counts; nothing is trimmed), so /src/app and /src/app/ are two
// projects. A store read from a file may hold a root twice; lookups take the first.
#include "core/vocab/ProjectVocabRecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct ProjectVocabStore
{
    QList<ProjectVocabRecord> projects;

    bool operator==(const ProjectVocabStore&) const = default;

    // A copy of the first record with this root, or none.
    std::optional<ProjectVocabRecord> record(const QString& root) const;
    // Appends a record named after the root's last component, with no entries, nothing
    // hidden and never scanned; a root that has a record already is left as it is.
    void add(const QString& root);
    // Removes every record with this root.
    void remove(const QString& root);
    // Applies the change to the first record with this root; none, nothing is applied.
    void update(const QString& root, const std::function<void(ProjectVocabRecord&)>& change);
    // Appends the lower-cased term to the first such record's hidden terms unless it is
    // there already.
    void hide(const QString& term, const QString& root);
};
