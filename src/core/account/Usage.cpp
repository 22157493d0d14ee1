/*
 * Decodes the usage statistics of the account document and keeps a local count of typed characters
 * per day. The count is a sorted map whose keys are zero-padded dates, so pruning and the range
 * sums find their start with lowerBound() instead of parsing dates. record() ties the steps
 * together: it loads the stored log, adds to the day and saves the whole map back.
 */
#include "core/account/Usage.h"

#include "core/common/JsonFields.h"
#include "core/settings/Settings.h"
#include "core/text/Graphemes.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both numbers have the same sign, so the sign of b alone tells
    // which end to hold it at.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QDate localDate(const QDateTime& instant, const DayCalendar& calendar)
{
    return instant.toTimeZone(calendar.zone).date();
}

QString keyOfDate(QDate date, const QCalendar& calendar)
{
    const QCalendar::YearMonthDay parts = calendar.partsFromDate(date);
    // A date the calendar cannot express gives the key "0000-00-00", which sorts before the keys
    // of real days.
    const int year = parts.isValid() ? parts.year : 0;
    const int month = parts.isValid() ? parts.month : 0;
    const int day = parts.isValid() ? parts.day : 0;
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

} // namespace

// ---- Statistics ----

qint64 UsageStats::Period::minutes() const
{
    // Written as a negation so that NaN also ends here.
    if (!(seconds > 0))
        return 0;
    const double m = std::round(seconds / 60.0);
    // The literal is 2^63 as a double, one past the largest qint64; converting a value that large
    // would be undefined.
    if (m >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    // 90 seconds round to 2 minutes; 20 seconds round to 0 and are raised to 1.
    return std::max<qint64>(1, qint64(m));
}

std::optional<UsageStats::Period> UsageStats::Period::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    const double seconds = fields.required<double>(u"seconds"); // an infinity included
    const qint64 count = fields.required<qint64>(u"count");
    if (!fields.ok())
        return std::nullopt;
    return Period{seconds, count};
}

std::optional<UsageStats> UsageStats::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    const Period week = fields.required<Period>(u"week");
    const Period month = fields.required<Period>(u"month");
    // One unusable period discards both, so a caller never sees a real week beside a zeroed month.
    if (!fields.ok())
        return std::nullopt;
    return UsageStats{week, month};
}

std::variant<MeResponse, AuthError> MeResponse::decode(const QByteArray& body)
{
    const auto o = Json::parseObject(body);
    if (!o)
        return AuthError::invalidResponse();
    return MeResponse{UsageStats::fromJson(o->value(QStringLiteral("stats")))};
}

// ---- Typed characters ----

DayCalendar DayCalendar::current()
{
    return DayCalendar{QCalendar(), QTimeZone::systemTimeZone()};
}

qint64 TypedCharsLog::count(const QString& text)
{
    return Graphemes::count(text);
}

QString TypedCharsLog::key(const QDateTime& date, const DayCalendar& calendar)
{
    return keyOfDate(localDate(date, calendar), calendar.calendar);
}

void TypedCharsLog::add(qint64 n, const QDateTime& date, const DayCalendar& calendar)
{
    if (n < 1)
        return;
    const QDate day = localDate(date, calendar);
    const QString dayKey = keyOfDate(day, calendar.calendar);
    days[dayKey] = saturatingAdd(days.value(dayKey, 0), n);

    // The day itself counts as one of the 31: an addition on 31 March keeps 1 March and later.
    // That leaves the current month whole for thisMonth().
    const QDate cutoff = day.addDays(-(keepDays - 1));
    // If the subtraction leaves the range of valid dates, the day itself is the cutoff and all
    // earlier days go.
    const QString cutoffKey = keyOfDate(cutoff.isValid() ? cutoff : day, calendar.calendar);
    // Keys of one calendar sort as dates, so everything before the cutoff key goes.
    days.erase(days.begin(), days.lowerBound(cutoffKey));
}

qint64 TypedCharsLog::total(int lastDays, const QDateTime& now, const DayCalendar& calendar) const
{
    if (lastDays < 1)
        return 0;
    const QDate today = localDate(now, calendar);
    // Today is included, so 7 days on 10 March start at 4 March. Keys after today, as left by a
    // clock since set back, are not summed.
    const QDate start = today.addDays(1 - qint64(lastDays));
    const QString startKey = keyOfDate(start.isValid() ? start : today, calendar.calendar);
    const QString endKey = keyOfDate(today, calendar.calendar);
    qint64 sum = 0;
    for (auto it = days.lowerBound(startKey); it != days.end() && it.key() <= endKey; ++it)
        sum = saturatingAdd(sum, it.value());
    return sum;
}

qint64 TypedCharsLog::thisMonth(const QDateTime& now, const DayCalendar& calendar) const
{
    // Takes year, month and the second dash, such as "2025-03-". That prefix sorts just before the
    // month's first day, so the loop can start there and stop at the first key without it.
    const QString prefix = key(now, calendar).left(8);
    qint64 sum = 0;
    for (auto it = days.lowerBound(prefix); it != days.end() && it.key().startsWith(prefix); ++it)
        sum = saturatingAdd(sum, it.value());
    return sum;
}

TypedCharsLog TypedCharsLog::load()
{
    return TypedCharsLog(Settings::usageTypedChars.get());
}

void TypedCharsLog::save() const
{
    Settings::usageTypedChars.set(days);
}

void TypedCharsLog::record(const QString& text, const QDateTime& now, const DayCalendar& calendar)
{
    TypedCharsLog log = load();
    log.add(count(text), now, calendar);
    log.save();
}
