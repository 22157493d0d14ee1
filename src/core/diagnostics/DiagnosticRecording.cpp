/*
 * Converts a recording's sidecar record to and from JSON, names its files and chooses which files
 * to prune. baseName starts with the date from year down to second, and filesToDelete relies on
 * that: it never looks at a file's date but takes the greatest stems as the newest. Nothing here
 * touches the disk.
 */
#include "core/diagnostics/DiagnosticRecording.h"

#include "core/common/JsonFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <set>

namespace {

const QString wavSuffix = QStringLiteral(".wav");
const QString jsonSuffix = QStringLiteral(".json");

// Milliseconds are dropped, so an entry read back equals the written one only if its date had
// whole seconds.
QString isoDate(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate); // whole seconds, "Z"
}

// None for a name with another ending, which keeps such files out of the pruning.
std::optional<QString> stemOf(const QString& name)
{
    for (const QString& suffix : {wavSuffix, jsonSuffix}) {
        if (name.endsWith(suffix, Qt::CaseSensitive))
            return name.chopped(suffix.size());
    }
    return std::nullopt;
}

} // namespace

std::optional<DiagnosticEntry> DiagnosticEntry::fromJson(const QJsonValue& json)
{
    JsonFields fields(json);
    DiagnosticEntry entry;
    const QString date = fields.required<QString>(u"date");
    entry.kind = fields.required<SessionKind>(u"kind");
    entry.mode = fields.required<DictationMode>(u"mode");
    entry.raw = fields.required<QString>(u"raw");
    entry.text = fields.required<QString>(u"text");
    entry.reason = fields.optional<QString>(u"reason");
    entry.error = fields.optional<QString>(u"error");
    entry.seconds = fields.required<double>(u"seconds");
    // Tested once after all the reads. The date is parsed only then, since a text that is present
    // may still be no date.
    if (!fields.ok())
        return std::nullopt;
    entry.date = QDateTime::fromString(date, Qt::ISODate);
    if (!entry.date.isValid())
        return std::nullopt;
    return entry;
}

QJsonValue DiagnosticEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("date"), isoDate(date)}, {QStringLiteral("kind"), toRaw(kind)},
        {QStringLiteral("mode"), toRaw(mode)},   {QStringLiteral("raw"), raw},
        {QStringLiteral("text"), text},          {QStringLiteral("seconds"), seconds},
    };
    if (reason)
        object.insert(QStringLiteral("reason"), *reason);
    if (error)
        object.insert(QStringLiteral("error"), *error);
    return object;
}

namespace DiagnosticRecording {

QString baseName(const QDateTime& date, const QString& id, const QTimeZone& timeZone)
{
    // The C locale keeps the digits ASCII whatever the user's locale. 08:15:30 UTC on 1 March
    // 2025, in a zone at +9 hours, gives 20250301-171530.
    return QLocale::c().toString(date.toTimeZone(timeZone), QStringLiteral("yyyyMMdd-HHmmss")) +
           u'-' + id;
}

QString newId()
{
    // Six digits give 16^6, about 16.8 million, ids to tell apart recordings started in the same
    // second.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toLower();
}

QByteArray jsonData(const DiagnosticEntry& entry)
{
    // An object's members are kept sorted by key.
    return QJsonDocument(entry.toJson().toObject()).toJson(QJsonDocument::Indented);
}

QStringList filesToDelete(const QStringList& names, int limit)
{
    std::set<QString, std::greater<>> stems; // newest first
    for (const QString& name : names) {
        if (const auto stem = stemOf(name))
            stems.insert(*stem);
    }
    // A limit of zero or below keeps nothing, so every recording is pruned.
    std::set<QString> keep;
    for (const QString& stem : stems) {
        if (static_cast<int>(keep.size()) >= std::max(limit, 0))
            break;
        keep.insert(stem);
    }
    QStringList doomed;
    // A second pass, as the stems to keep are known only after all names were seen. With limit 1,
    // a.wav, b.wav and b.json give just a.wav.
    for (const QString& name : names) {
        const auto stem = stemOf(name);
        if (stem && !keep.contains(*stem))
            doomed << name;
    }
    std::sort(doomed.begin(), doomed.end());
    // std::unique removes only neighbouring repeats, so it needs the sorted list.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    return doomed;
}

} // namespace DiagnosticRecording
