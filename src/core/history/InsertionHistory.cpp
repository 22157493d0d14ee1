#include "core/history/InsertionHistory.h"

#include "core/common/JsonFields.h"
#include "core/common/Log.h"
#include "core/text/Graphemes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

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
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

// An internet date-time with whole seconds: 2025-03-04T09:15:27Z, or with a numeric
// offset such as +01:00 in place of the Z.
std::optional<QDateTime> parseDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&m](int group) { return m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (!m.hasCaptured(7)) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (m.capturedView(8) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

QString formatDate(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDateTime whole = utc.addMSecs(-utc.time().msec());
    return whole.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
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
    const auto when = parseDate(date);
    if (!uuid || !when)
        return std::nullopt;
    return HistoryEntry{*uuid, text, raw, polished, *when, inserted};
}

QJsonValue HistoryEntry::toJson() const
{
    return QJsonObject{
        {kId, id.toString(QUuid::WithoutBraces).toUpper()},
        {kText, text},
        {kRaw, raw},
        {kPolished, polished},
        {kDate, formatDate(date)},
        {kInserted, inserted},
    };
}

InsertionHistory::InsertionHistory(bool keeps, QList<HistoryEntry> entries)
    : m_entries(std::move(entries))
    , m_keeps(keeps)
{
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
    if (!m_keeps)
        return std::nullopt;
    QJsonArray array;
    for (const HistoryEntry& entry : m_entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<HistoryEntry> InsertionHistory::entries(const QByteArray& fromFile)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fromFile, &error);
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
    return Graphemes::left(line, most - 1) + QChar(0x2026);
}
