// Usage figures: the "me" document's statistics, minute rounding and the per-day count of
// typed characters with its 31-day window.
#include "core/Usage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const DayCalendar utc{QCalendar(), QTimeZone::utc()};

QDateTime day(int y, int m, int d, int hour = 12)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0), Qt::UTC);
}

QJsonValue value(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

} // namespace

TEST(MeResponse, DecodesStatisticsLeniently)
{
    const UsageStats both{{60, 1}, {120, 2}};
    struct Case
    {
        const char* body;
        std::optional<UsageStats> stats;
    } cases[] = {
        {"{}", std::nullopt},
        {R"({"stats":null})", std::nullopt},
        {R"({"stats":{"week":{"seconds":60,"count":1}}})", std::nullopt},
        {R"({"stats":{"week":{"seconds":60,"count":1},"month":{"seconds":120,"count":2}},"extra":true})",
         both},
        {R"({"stats":{"week":{"seconds":60,"count":1,"x":0},"month":{"seconds":120,"count":2.0}}})",
         both},
        {R"({"stats":{"week":{"seconds":60,"count":2.5},"month":{"seconds":120,"count":2}}})",
         std::nullopt},
        {R"({"stats":{"week":{"seconds":"60","count":1},"month":{"seconds":120,"count":2}}})",
         std::nullopt},
        {R"({"stats":{"week":{"seconds":60,"count":1e30},"month":{"seconds":120,"count":2}}})",
         std::nullopt},
        {R"({"stats":[1,2]})", std::nullopt},
        {R"({"stats":{"week":{"seconds":754.5,"count":31},"month":{"seconds":4210,"count":160}}})",
         UsageStats{{754.5, 31}, {4210, 160}}},
    };
    for (const Case& c : cases) {
        const auto decoded = MeResponse::decode(c.body);
        ASSERT_TRUE(std::holds_alternative<MeResponse>(decoded)) << c.body;
        EXPECT_EQ(std::get<MeResponse>(decoded).stats, c.stats) << c.body;
    }
    for (const char* bad : {"[]", "\"me\"", "", "{", "null"}) {
        const auto decoded = MeResponse::decode(bad);
        ASSERT_TRUE(std::holds_alternative<AuthError>(decoded)) << bad;
        EXPECT_EQ(std::get<AuthError>(decoded), AuthError::invalidResponse());
    }
}

TEST(UsageStats, MinutesRoundHalfAwayFromZeroAndShowAnyTimeAsOne)
{
    const struct
    {
        double seconds;
        qint64 minutes;
    } cases[] = {
        {0, 0},
        {-5, 0},
        {std::nan(""), 0},
        {0.001, 1},
        {10, 1},
        {30, 1},
        {89, 1},
        {89.99, 1},
        {90, 2},
        {150, 3},
        {3600, 60},
        {1e300, std::numeric_limits<qint64>::max()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ((UsageStats::Period{c.seconds, 0}.minutes()), c.minutes) << c.seconds;
}

TEST(TypedCharsLog, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(TypedCharsLog::count(QStringLiteral("안녕하세요")), 5);
    EXPECT_EQ(TypedCharsLog::count(QString::fromUtf8("e\xCC\x81")), 1); // e + combining acute
    EXPECT_EQ(
        TypedCharsLog::count(QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB")),
        1); // ZWJ sequence
    EXPECT_EQ(TypedCharsLog::count(QString()), 0);
}

TEST(TypedCharsLog, DayKeysFollowTheCalendarsZone)
{
    EXPECT_EQ(TypedCharsLog::key(day(2025, 3, 4), utc), u"2025-03-04");
    const DayCalendar seoul{QCalendar(), QTimeZone("Asia/Seoul")};
    // 20:00 UTC on 4 March is already 5 March in Seoul.
    EXPECT_EQ(TypedCharsLog::key(day(2025, 3, 4, 20), seoul), u"2025-03-05");
}

TEST(TypedCharsLog, AddKeepsThirtyDaysBackAndDropsOlder)
{
    TypedCharsLog log(QMap<QString, qint64>{{QStringLiteral("2024-02-29"), 7},
                                            {QStringLiteral("2024-03-01"), 3},
                                            {QStringLiteral("2024-04-02"), 1}});
    log.add(5, day(2024, 3, 31), utc);
    EXPECT_EQ(log.days, (QMap<QString, qint64>{{QStringLiteral("2024-03-01"), 3},
                                               {QStringLiteral("2024-03-31"), 5},
                                               {QStringLiteral("2024-04-02"), 1}}));
    log.add(2, day(2024, 3, 31), utc);
    EXPECT_EQ(log.days.value(QStringLiteral("2024-03-31")), 7);

    TypedCharsLog leap(QMap<QString, qint64>{{QStringLiteral("2024-01-30"), 1},
                                             {QStringLiteral("2024-01-31"), 1}});
    leap.add(1, day(2024, 3, 1), utc);
    EXPECT_EQ(leap.days.keys(),
              (QList<QString>{QStringLiteral("2024-01-31"), QStringLiteral("2024-03-01")}));
}

TEST(TypedCharsLog, AddingNothingChangesNothing)
{
    const TypedCharsLog before(QMap<QString, qint64>{{QStringLiteral("2020-01-01"), 4}});
    for (qint64 n : {qint64(0), qint64(-3)}) {
        TypedCharsLog log = before;
        log.add(n, day(2024, 3, 31), utc);
        EXPECT_EQ(log, before);
    }
    TypedCharsLog full(
        QMap<QString, qint64>{{QStringLiteral("2024-03-31"), std::numeric_limits<qint64>::max()}});
    full.add(10, day(2024, 3, 31), utc);
    EXPECT_EQ(full.days.value(QStringLiteral("2024-03-31")), std::numeric_limits<qint64>::max());
}

TEST(TypedCharsLog, TotalsOverDaysAndTheMonth)
{
    QMap<QString, qint64> days;
    for (int d = 1; d <= 31; ++d)
        days.insert(QString::asprintf("2024-03-%02d", d), d);
    days.insert(QStringLiteral("2024-02-29"), 1000);
    days.insert(QStringLiteral("2024-04-01"), 5000);
    const TypedCharsLog log(days);
    EXPECT_EQ(log.thisMonth(day(2024, 3, 31), utc), 31 * 32 / 2);
    EXPECT_EQ(log.total(7, day(2024, 3, 10), utc), 4 + 5 + 6 + 7 + 8 + 9 + 10);
    EXPECT_EQ(log.total(1, day(2024, 3, 10), utc), 10);
    EXPECT_EQ(log.total(0, day(2024, 3, 10), utc), 0);
    EXPECT_EQ(log.total(-1, day(2024, 3, 10), utc), 0);
    EXPECT_EQ(log.total(2, day(2024, 3, 1), utc), 1000 + 1);
}

TEST(TypedCharsLog, StoredFormReadsOnlyAMapOfIntegers)
{
    const TypedCharsLog log(QMap<QString, qint64>{{QStringLiteral("2025-03-04"), 1532}});
    EXPECT_EQ(QJsonDocument(log.toJson().toObject()).toJson(QJsonDocument::Compact),
              R"({"2025-03-04":1532})");
    EXPECT_EQ(TypedCharsLog::fromJson(log.toJson()), log);
    for (const char* bad :
         {R"({"2025-03-04":1532,"2025-03-05":"12"})", R"({"2025-03-04":1.5})", "[1]"})
        EXPECT_EQ(TypedCharsLog::fromJson(value(bad)), TypedCharsLog()) << bad;
    EXPECT_EQ(TypedCharsLog::fromJson(QJsonValue(7)), TypedCharsLog());
    EXPECT_EQ(TypedCharsLog::fromJson(QJsonValue()), TypedCharsLog());
}
