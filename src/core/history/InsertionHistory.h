#pragma once
// The most recent dictation results, newest first, with the file form of "history.json"
// and the one-line title an entry shows in the history menu.
#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One remembered result.
struct HistoryEntry
{
    QUuid id;
    QString text; // the final text, inserted or only kept
    QString raw;  // the transcript before polishing; equals text when nothing was polished
    bool polished = false;
    QDateTime date;        // when the result was recorded
    bool inserted = false; // false when only kept (secure input, no accessibility)
    // Dictated into a password field: offered in the menu for this run, never written to the
    // history file (not part of the file form).
    bool memoryOnly = false;

    bool operator==(const HistoryEntry&) const = default;

    // Absent when a member is missing or of the wrong type, or the id or date do not parse.
    static std::optional<HistoryEntry> fromJson(const QJsonValue& value);
    // The date is written in whole UTC seconds.
    QJsonValue toJson() const;
};

class InsertionHistory
{
public:
    // Most entries kept while keeping is on; while it is off, one stays in memory only.
    static constexpr qsizetype limit = 20;

    // Keeps only the first entries of the newest-first list that the limit allows.
    InsertionHistory(bool keeps, QList<HistoryEntry> entries);

    const QList<HistoryEntry>& entries() const { return m_entries; }
    bool keeps() const { return m_keeps; }
    std::optional<HistoryEntry> last() const;

    void add(const HistoryEntry& entry);
    // Turning keeping off leaves only the newest entry; turning it on brings none back.
    void setKeeps(bool keeps);
    void clear();

    // The bytes of the history file: a compact JSON array, newest first, without the rows
    // kept in memory only. Absent while keeping is off, and then the file is deleted instead.
    std::optional<QByteArray> fileData() const;

    // The entries of a history file, in file order and without a limit. A file is taken
    // whole or not at all: any fault in it gives the empty list.
    static QList<HistoryEntry> entries(const QByteArray& fromFile);

    // The text on one line (line breaks become single spaces, empty lines vanish), cut to
    // maxLength characters with a final "…" when longer. A maxLength below 1 counts as 1.
    static QString menuTitle(const QString& text, qsizetype maxLength);

    bool operator==(const InsertionHistory&) const = default;

private:
    void applyLimit();

    QList<HistoryEntry> m_entries;
    bool m_keeps;
};
