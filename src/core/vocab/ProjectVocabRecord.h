#pragma once
// The vocabulary of one project folder, as kept in "projects.json".
#include "core/protocol/SessionTypes.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ProjectVocabRecord
{
    QString root;                      // the folder's absolute path; identifies the record
    QString name;                      // shown to the user; the folder's name at creation
    QList<UserVocabEntry> entries;     // in the order added
    QStringList hidden;                // lower-cased terms no longer offered, in the order hidden
    std::optional<QDateTime> lastScan; // none while the project was never scanned

    bool operator==(const ProjectVocabRecord&) const = default;

    // "root", "name", "entries" and "hidden" are required; "lastScan" may be missing or
    // null, and otherwise must be an internet date-time with whole seconds.
    static std::optional<ProjectVocabRecord> fromJson(const QJsonValue& value);
    // Leaves "lastScan" out when there is none; the date in whole UTC seconds.
    QJsonValue toJson() const;
};
