#pragma once
// The usage figures of the account pane: the statistics of the account document "me" and
// the local count of characters dictation typed, kept per calendar day.
#include "core/account/Auth.h"

#include <QByteArray>
#include <QCalendar>
#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

struct UsageStats
{
    struct Period
    {
        double seconds = 0;
        qint64 count = 0;

        // Whole minutes, rounded half away from zero and at least 1 for any positive
        // duration; 0 for zero, negative or NaN seconds; the largest qint64 when the
        // minutes do not fit.
        qint64 minutes() const;

        static std::optional<Period> fromJson(const QJsonValue& value);
        bool operator==(const Period&) const = default;
    };

    Period week;
    Period month;

    static std::optional<UsageStats> fromJson(const QJsonValue& value);
    bool operator==(const UsageStats&) const = default;
};

// The body of GET "me" as far as the usage figures read it.
struct MeResponse
{
    std::optional<UsageStats> stats;

    // The body must be a JSON object (else invalidResponse); "stats" is read leniently:
    // missing, null or unusable statistics leave it absent, never half-filled.
    static std::variant<MeResponse, AuthError> decode(const QByteArray& body);

    bool operator==(const MeResponse&) const = default;
};

// The calendar day keys are taken in: a calendar system and the time zone that decides
// which day an instant falls on.
struct DayCalendar
{
    QCalendar calendar;
    QTimeZone zone;

    // The user's: the default calendar system in the system time zone.
    static DayCalendar current();
};

// Characters inserted by dictation, per day key "%04d-%02d-%02d", for the day of the last
// addition and the 30 days before it. Kept whole in the user defaults under
// "usage.typedChars" (Settings::usageTypedChars).
struct TypedCharsLog
{
    static constexpr int keepDays = 31;

    QMap<QString, qint64> days;

    TypedCharsLog() = default;
    explicit TypedCharsLog(QMap<QString, qint64> days)
        : days(std::move(days))
    {}

    // User-perceived characters (grapheme clusters) of a text.
    static qint64 count(const QString& text);
    static QString key(const QDateTime& date, const DayCalendar& calendar);

    // Adds n on the date's day and drops days older than 30 days before it; n < 1 does
    // nothing at all.
    void add(qint64 n, const QDateTime& date, const DayCalendar& calendar);
    // The last n days, today included; 0 for n < 1.
    qint64 total(int lastDays, const QDateTime& now, const DayCalendar& calendar) const;
    qint64 thisMonth(const QDateTime& now, const DayCalendar& calendar) const;

    // The log in the user defaults; empty unless the stored value is a map of integers.
    static TypedCharsLog load();
    // Replaces the stored log.
    void save() const;
    // Counts a text that dictation typed at the caret: load, add on now's day, save (also
    // when nothing was added).
    static void record(const QString& text, const QDateTime& now,
                       const DayCalendar& calendar = DayCalendar::current());

    bool operator==(const TypedCharsLog&) const = default;
};
