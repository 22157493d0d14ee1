// Usage figures: the "me" document's statistics, minute rounding and the per-day count of
// typed characters with its 31-day window.
#include "core/account/Usage.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The user defaults this binary touches live in a folder of its own; set before the standard
// store is first used.
QTemporaryDir configHome;
const bool configHomeSet = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    return true;
}();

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

class TypedCharsRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configHomeSet);
        ASSERT_TRUE(DefaultsStore::standard().path().startsWith(configHome.path()));
        ASSERT_FALSE(
            DefaultsStore::standard().remove(QString::fromLatin1(Settings::usageTypedChars.name)));
    }
    static std::optional<QJsonValue> stored()
    {
        return DefaultsStore::standard().value(QString::fromLatin1(Settings::usageTypedChars.name));
    }
    static void store(const char* json)
    {
        ASSERT_FALSE(DefaultsStore::standard().setValue(
            QString::fromLatin1(Settings::usageTypedChars.name), value(json)));
    }
};

TEST_F(TypedCharsRecord, AddsTheTextsCharactersToTodayAndPrunes)
{
    store(R"({"2024-02-01":9,"2024-03-30":2})");
    TypedCharsLog::record(QStringLiteral("안녕하세요"), day(2024, 3, 31), utc);
    EXPECT_EQ(stored(), value(R"({"2024-03-30":2,"2024-03-31":5})"));
    TypedCharsLog::record(QStringLiteral("ok"), day(2024, 3, 31), utc);
    EXPECT_EQ(TypedCharsLog::load().days.value(QStringLiteral("2024-03-31")), 7);
    EXPECT_EQ(TypedCharsLog::load().thisMonth(day(2024, 3, 31), utc), 9);
}

TEST_F(TypedCharsRecord, AnEmptyTextStillWritesTheMapBackUnchanged)
{
    TypedCharsLog::record(QString(), day(2024, 3, 31), utc);
    EXPECT_EQ(stored(), value("{}"));
    store(R"({"2020-01-01":4})");
    TypedCharsLog::record(QString(), day(2024, 3, 31), utc);
    EXPECT_EQ(stored(), value(R"({"2020-01-01":4})"));
}

TEST_F(TypedCharsRecord, AStoredValueThatIsNoMapOfIntegersIsReplaced)
{
    for (const char* bad :
         {R"({"2024-03-30":2,"2024-03-29":"12"})", R"({"2024-03-30":1.5})", "[1]", "7"}) {
        store(bad);
        EXPECT_EQ(TypedCharsLog::load(), TypedCharsLog()) << bad;
        TypedCharsLog::record(QStringLiteral("abc"), day(2024, 3, 31), utc);
        EXPECT_EQ(stored(), value(R"({"2024-03-31":3})")) << bad;
    }
}
