/*
 * Converts one project record between its struct and its JSON object, using the same member names
 * both ways. Reading gives a whole record or none, and only lastScan may be absent, which stands
 * for a project without a recorded scan.
 */
#include "core/vocab/ProjectVocabRecord.h"

#include "core/common/InternetDate.h"
#include "core/common/JsonFields.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString kRoot = QStringLiteral("root");
const QString kName = QStringLiteral("name");
const QString kEntries = QStringLiteral("entries");
const QString kHidden = QStringLiteral("hidden");
const QString kLastScan = QStringLiteral("lastScan");
} // namespace

std::optional<ProjectVocabRecord> ProjectVocabRecord::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    ProjectVocabRecord record;
    record.root = fields.required<QString>(kRoot);
    record.name = fields.required<QString>(kName);
    record.entries = fields.required<QList<UserVocabEntry>>(kEntries);
    record.hidden = fields.required<QStringList>(kHidden);
    const std::optional<QString> lastScan = fields.optional<QString>(kLastScan);
    // The reads above do not stop at a failure; this one check after the last of them covers them
    // all, so the record must not be used before it.
    if (!fields.ok())
        return std::nullopt;
    if (lastScan) {
        // A date that does not parse rejects the whole record instead of passing as never scanned.
        record.lastScan = InternetDate::parse(*lastScan);
        if (!record.lastScan)
            return std::nullopt;
    }
    return record;
}

QJsonValue ProjectVocabRecord::toJson() const
{
    QJsonArray entryArray;
    for (const UserVocabEntry& entry : entries)
        entryArray.append(entry.toJson());
    QJsonObject object{
        {kRoot, root},
        {kName, name},
        {kEntries, entryArray},
        {kHidden, QJsonArray::fromStringList(hidden)},
    };
    if (lastScan)
        object.insert(kLastScan, InternetDate::format(*lastScan));
    return object;
}
