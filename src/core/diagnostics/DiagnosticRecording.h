#pragma once
// Diagnostic recordings: while the user asks for them, each recording's audio is kept as a
// WAV file beside a JSON sidecar that tells how the session ended, in a folder of its own
// that keeps only the newest recordings. This is the rules half: the sidecar record, the
// file names and which files to prune. The application writes the files.
#include "core/protocol/SessionTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// One sidecar: how one recording ended.
struct DiagnosticEntry
{
    QDateTime date; // when the recording started
    SessionKind kind = SessionKind::dictation;
    DictationMode mode = DictationMode::dev;
    QString raw;                   // the recognised raw text, empty when there was none
    QString text;                  // the final text (or a command's outcome), empty when none
    std::optional<QString> reason; // the final result's reason; absent for other endings
    std::optional<QString> error;  // what went wrong, for endings that carry an error text
    double seconds = 0;            // length of the audio: PCM bytes / 32000

    bool operator==(const DiagnosticEntry&) const = default;

    // Every member is required except "reason" and "error"; "date" is an ISO 8601 UTC
    // date-time with whole seconds.
    static std::optional<DiagnosticEntry> fromJson(const QJsonValue& json);
    // "reason" and "error" only when present (an empty text stays an empty string).
    QJsonValue toJson() const;
};

namespace DiagnosticRecording {

// Recordings kept in the folder.
inline constexpr int limit = 20;

// "20250301-171530-3f9a1c": the date in `timeZone` as yyyyMMdd-HHmmss, "-", the id.
QString baseName(const QDateTime& date, const QString& id, const QTimeZone& timeZone);

// A fresh id: the first six hexadecimal digits of a random UUID, lower-case.
QString newId();

// The sidecar's bytes: pretty-printed, keys sorted.
QByteArray jsonData(const DiagnosticEntry& entry);

// Of the names in the folder, the ".wav" and ".json" files (case-sensitive) of every
// recording but the newest `limit` ones, ascending. A recording is its stem, whether it has
// both files or one; stems compare as text, which is date order. Other names never appear.
QStringList filesToDelete(const QStringList& names, int limit);

} // namespace DiagnosticRecording
