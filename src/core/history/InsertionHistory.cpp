/*
 * Holds dictation results in a list with the newest in front, and converts that list to and from
 * its JSON file form. Every change that can make the list too long ends in applyLimit, which cuts
 * from the back, so the order must stay newest first. Reading is strict: an entry converts
 * completely or not at all, and one failed entry discards the file's whole content. The class does
 * no file access itself; it takes and returns bytes.
 */
#include "core/history/InsertionHistory.h"

#include "core/common/InternetDate.h"
#include "core/common/JsonFields.h"
#include "core/common/Log.h"
#include "core/text/Graphemes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Reading and writing share these member names, so changing one makes existing history files
// unreadable.
const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kRaw = QStringLiteral("raw");
const QString kPolished = QStringLiteral("polished");
const QString kDate = QStringLiteral("date");
const QString kInserted = QStringLiteral("inserted");

// Only the canonical hyphenated form, in either case; no braces, no other spellings.
std::optional<QUuid> parseUuid(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The pattern is checked first because QUuid::fromString also accepts other spellings, such as
    // the form with braces.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonValue& value)
{
    // The fields are all read before ok() is asked once, so the values must not be used until that
    // check has passed.
    JsonFields fields(value);
    const QString id = fields.required<QString>(kId);
    const QString text = fields.required<QString>(kText);
    const QString raw = fields.required<QString>(kRaw);
    const bool polished = fields.required<bool>(kPolished);
    const QString date = fields.required<QString>(kDate);
    const bool inserted = fields.required<bool>(kInserted);
    if (!fields.ok())
        return std::nullopt;
    const auto uuid = parseUuid(id);
    const auto when = InternetDate::parse(date);
    if (!uuid || !when)
        return std::nullopt;
    // The values follow the declaration order of the struct. The last member, memoryOnly, is left
    // at false, since entries from a file were by definition allowed to be stored.
    return HistoryEntry{*uuid, text, raw, polished, *when, inserted};
}

QJsonValue HistoryEntry::toJson() const
{
    // The id is written in upper case without braces, a form parseUuid accepts again.
    return QJsonObject{
        {kId, id.toString(QUuid::WithoutBraces).toUpper()},
        {kText, text},
        {kRaw, raw},
        {kPolished, polished},
        {kDate, InternetDate::format(date)},
        {kInserted, inserted},
    };
}

InsertionHistory::InsertionHistory(bool keeps, QList<HistoryEntry> entries)
    : m_entries(std::move(entries))
    , m_keeps(keeps)
{
    // A loaded list may exceed the limit, or keeping may be off, so the list is cut before anyone
    // sees it.
    applyLimit();
}

std::optional<HistoryEntry> InsertionHistory::last() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.first();
}

void InsertionHistory::add(const HistoryEntry& entry)
{
    // With keeping off, the new entry pushes out the previous one; with it on, a 21st entry drops
    // the oldest.
    m_entries.prepend(entry);
    applyLimit();
}

void InsertionHistory::setKeeps(bool keeps)
{
    m_keeps = keeps;
    applyLimit();
}

void InsertionHistory::clear()
{
    m_entries.clear();
}

void InsertionHistory::applyLimit()
{
    const qsizetype most = m_keeps ? limit : 1;
    if (m_entries.size() > most)
        m_entries.resize(most);
}

std::optional<QByteArray> InsertionHistory::fileData() const
{
    // Absent and empty differ: with keeping on and nothing to store, the result is the array "[]".
    // Memory-only rows occupy places within the limit, so the file can hold fewer rows than the
    // list.
    if (!m_keeps)
        return std::nullopt;
    QJsonArray array;
    for (const HistoryEntry& entry : m_entries)
        if (!entry.memoryOnly)
            array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<HistoryEntry> InsertionHistory::entries(const QByteArray& fromFile)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fromFile, &error);
    // Empty input is also a parse error and so gives an empty list.
    if (error.error != QJsonParseError::NoError) {
        qCInfo(logHistory) << "history file is not JSON:" << error.errorString();
        return {};
    }
    if (!document.isArray()) {
        qCInfo(logHistory) << "history file is not an array";
        return {};
    }
    const QJsonArray array = document.array();
    QList<HistoryEntry> result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto entry = HistoryEntry::fromJson(array.at(i));
        // Returning a partial list would lose the bad rows for good at the next write, but the
        // strict result drops the good rows too; callers get no sign beyond the log.
        if (!entry) {
            qCInfo(logHistory) << "history file entry" << i << "is unreadable; ignoring the file";
            return {};
        }
        result.append(std::move(*entry));
    }
    return result;
}

QString InsertionHistory::menuTitle(const QString& text, qsizetype maxLength)
{
    QStringList pieces;
    qsizetype start = 0;
    // The loop runs one past the end so that the last piece is closed without a line break after
    // it. A piece is added only when it has characters, so "a\r\nb" becomes "a b" with one space.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i))) {
            if (i > start)
                pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    const QString line = pieces.join(QLatin1Char(' '));
    const qsizetype most = std::max<qsizetype>(maxLength, 1);
    if (Graphemes::count(line) <= most)
        return line;
    // One place is reserved for the ellipsis: "abcdefg" with a maximum of 5 becomes "abcd…". A
    // maximum of 1 leaves only the ellipsis for longer text.
    return Graphemes::left(line, most - 1) + QChar(0x2026);
}
