/*
 * A history of inserted texts, newest first, is tested together with its JSON file form. New
 * entries go to the front and the list is cut at the back, to 20 while keeping is on and to one
 * while it is off. fileData writes the list and the static entries reads it back, either the whole
 * file or nothing. The reader applies no limit; that is left to the history built from its result.
 */
#include "core/history/InsertionHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// In UTC and whole seconds, so that the date comes through the file form unchanged.
const QDateTime kBase(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC);

// Each call makes a new id, so two entries with the same n are not equal; a test that compares
// must hold on to the entry. The flags vary with n: 0 is polished but not inserted, 1 the reverse,
// 2 both.
HistoryEntry entry(int n, QDateTime date = kBase)
{
    return HistoryEntry{QUuid::createUuid(),
                        QStringLiteral("text %1").arg(n),
                        QStringLiteral("raw %1").arg(n),
                        n % 2 == 0,
                        date.addSecs(n),
                        n % 3 != 0};
}

QList<HistoryEntry> entries(int count)
{
    QList<HistoryEntry> list;
    for (int i = 0; i < count; ++i)
        list.append(entry(i));
    return list;
}

QList<QString> texts(const InsertionHistory& history)
{
    QList<QString> out;
    for (const auto& e : history.entries())
        out.append(e.text);
    return out;
}

// One valid element in the file form, to be spoiled by a test.
QJsonObject validElement()
{
    return QJsonObject{
        {"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"text", "Hello."},
        {"raw", "hello"},
        {"polished", true},
        {"date", "2025-03-04T09:15:27Z"},
        {"inserted", true},
    };
}

QByteArray fileOf(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(InsertionHistory, KeepsTheNewestWithinTheLimit)
{
    // The place in the list decides, not the date: text 0 has the earliest date, yet stands ahead
    // of text 19 and outlives it.
    InsertionHistory history(true, entries(20));
    const HistoryEntry newest = entry(99);
    history.add(newest);
    ASSERT_EQ(history.entries().size(), 20);
    EXPECT_EQ(history.entries().first(), newest);
    EXPECT_EQ(history.last(), newest);
    EXPECT_EQ(history.entries().last().text, QStringLiteral("text 18")); // "text 19" dropped

    // Built from a longer list: the first given entries stay.
    InsertionHistory many(true, entries(30));
    EXPECT_EQ(texts(many).first(), QStringLiteral("text 0"));
    EXPECT_EQ(texts(many).last(), QStringLiteral("text 19"));
    InsertionHistory one(false, entries(30));
    EXPECT_EQ(texts(one), QList<QString>{QStringLiteral("text 0")});
}

TEST(InsertionHistory, AMemoryOnlyRowCountsButIsNeverInTheFile)
{
    const QList<HistoryEntry> written = entries(2);
    InsertionHistory history(true, written);
    HistoryEntry secret = entry(99);
    secret.memoryOnly = true;
    history.add(secret);
    EXPECT_EQ(history.entries().size(), 3);
    // The file form is the one of the rows written: the flag has no member of its own.
    EXPECT_EQ(*history.fileData(), *InsertionHistory(true, written).fileData());
    EXPECT_EQ(InsertionHistory::entries(*history.fileData()), written);
    EXPECT_EQ(history.entries().first(), secret); // still there after the file form was made
}

TEST(InsertionHistory, KeepingOffHoldsOneEntryAndWritesNoFile)
{
    InsertionHistory history(false, {});
    EXPECT_EQ(history.last(), std::nullopt);
    history.add(entry(1));
    history.add(entry(2));
    EXPECT_EQ(texts(history), QList<QString>{QStringLiteral("text 2")});
    // With keeping off there is no file form at all, unlike the "[]" that an empty but kept list
    // gives at the end of this test.
    EXPECT_EQ(history.fileData(), std::nullopt);

    InsertionHistory kept(true, {});
    for (int i = 0; i < 5; ++i)
        kept.add(entry(i));
    // Switching off cuts the list at once to the newest entry, without waiting for the next add.
    kept.setKeeps(false);
    EXPECT_EQ(texts(kept), QList<QString>{QStringLiteral("text 4")});
    kept.setKeeps(true); // dropped entries do not come back, but the list grows again
    EXPECT_EQ(kept.entries().size(), 1);
    kept.add(entry(5));
    EXPECT_EQ(texts(kept), (QList<QString>{QStringLiteral("text 5"), QStringLiteral("text 4")}));

    kept.clear();
    EXPECT_TRUE(kept.entries().isEmpty());
    EXPECT_TRUE(kept.keeps());
    EXPECT_EQ(kept.fileData(), QByteArray("[]"));
}

TEST(InsertionHistory, FileFormIsExact)
{
    // 10:15:27.870 at one hour ahead of UTC must be written as 09:15:27Z: the fraction is cut, not
    // rounded up to 28.
    const HistoryEntry e{
        QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")),
        QStringLiteral("Grüße\"quoted\"\n"),
        QStringLiteral("grüße"),
        true,
        QDateTime(QDate(2025, 3, 4), QTime(10, 15, 27, 870), Qt::OffsetFromUTC, 3600),
        false};
    const auto data = InsertionHistory(true, {e}).fileData();
    ASSERT_TRUE(data);
    // Compact, upper-case id, whole seconds in UTC with Z; members may come in any order.
    EXPECT_FALSE(data->contains(' '));
    // The entry has no space of its own and JSON escapes its line break, so either character found
    // in the data would be layout.
    EXPECT_FALSE(data->contains('\n'));
    const QJsonDocument doc = QJsonDocument::fromJson(*data);
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 1);
    const QJsonObject o = doc.array().at(0).toObject();
    // QJsonObject returns its keys sorted, so the list says nothing about the order in the file,
    // but an additional member would fail here.
    EXPECT_EQ(o.keys(), (QStringList{"date", "id", "inserted", "polished", "raw", "text"}));
    EXPECT_EQ(o.value("id"), QJsonValue("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(o.value("date"), QJsonValue("2025-03-04T09:15:27Z"));
    EXPECT_EQ(o.value("text"), QJsonValue(QStringLiteral("Grüße\"quoted\"\n")));
    EXPECT_EQ(o.value("polished"), QJsonValue(true));
    EXPECT_EQ(o.value("inserted"), QJsonValue(false));
    EXPECT_TRUE(data->contains("Grüße")); // UTF-8, not escaped
}

TEST(InsertionHistory, FileRoundTripDropsOnlySubSeconds)
{
    QList<HistoryEntry> list;
    for (int i = 0; i < 3; ++i)
        list.append(entry(i, kBase.addMSecs(250)));
    const auto data = InsertionHistory(true, list).fileData();
    ASSERT_TRUE(data);
    // Only the 250 ms are taken off; the other fields, the id included, must come back equal.
    QList<HistoryEntry> expected = list;
    for (auto& e : expected)
        e.date = e.date.addMSecs(-250);
    EXPECT_EQ(InsertionHistory::entries(*data), expected);
}

TEST(InsertionHistory, FileIsTakenWholeOrNotAtAll)
{
    // Readable variants first: other members ignored, lower-case ids, offsets.
    {
        QJsonObject extra = validElement();
        extra.insert("mood", "cheerful");
        QJsonObject lower = validElement();
        lower.insert("id", "6f9619ff-8b86-d011-b42d-00c04fc964ff");
        QJsonObject offset = validElement();
        offset.insert("date", "2025-03-04T10:15:27+01:00");
        // All three elements have the same id and all are kept, so the reader does not drop
        // duplicates. 10:15:27+01:00 is the same moment as 09:15:27Z.
        const auto read = InsertionHistory::entries(fileOf({extra, lower, offset}));
        ASSERT_EQ(read.size(), 3);
        EXPECT_EQ(read[0].id, read[1].id);
        EXPECT_EQ(read[0].date, kBase);
        EXPECT_EQ(read[2].date, kBase);
        EXPECT_EQ(read[0].text, QStringLiteral("Hello."));
    }

    // Types are taken strictly: neither 1 nor a quoted "true" passes as a boolean. 30 February has
    // the right form but is no date, and braces round the id are refused although
    // QUuid::fromString accepts them.
    const struct
    {
        const char* what;
        const char* key;
        QJsonValue value; // Undefined removes the member
    } spoilers[] = {
        {"no inserted", "inserted", QJsonValue::Undefined},
        {"no id", "id", QJsonValue::Undefined},
        {"text is a number", "text", 5},
        {"raw is null", "raw", QJsonValue::Null},
        {"polished is 1", "polished", 1},
        {"inserted is \"true\"", "inserted", "true"},
        {"date not ISO-8601", "date", "04.03.2025"},
        {"date with fraction", "date", "2025-03-04T09:15:27.5Z"},
        {"date without zone", "date", "2025-03-04T09:15:27"},
        {"date out of range", "date", "2025-02-30T09:15:27Z"},
        {"date is a number", "date", 762772527},
        {"id in braces", "id", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {"id not hexadecimal", "id", "6F9619FF-8B86-D011-B42D-00C04FC964FG"},
        {"id without hyphens", "id", "6F9619FF8B86D011B42D00C04FC964FF"},
    };
    for (const auto& s : spoilers) {
        QJsonObject bad = validElement();
        if (s.value.isUndefined())
            bad.remove(s.key);
        else
            bad.insert(s.key, s.value);
        // The bad element stands between two good ones: a reader that skips it would return two
        // entries and one that stops at it would return one, and both would fail here.
        EXPECT_TRUE(
            InsertionHistory::entries(fileOf({validElement(), bad, validElement()})).isEmpty())
            << s.what;
    }
}

TEST(InsertionHistory, AnyBytesReadAsAListOrNothing)
{
    const QByteArray good = fileOf({validElement()});
    // The nested inputs are deep enough to use up the stack of a reader that recurses without a
    // limit. The last input is given with its length because it contains a zero byte.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("not json"),
        QByteArray("{}"),
        QByteArray("\"[]\""),
        QByteArray("[1, 2]"),
        QByteArray("[[]]"),
        good.left(good.size() / 2),                                           // truncated
        QByteArray(100000, '['),                                              // deeply nested
        QByteArray("{\"a\":").repeated(50000) + "1" + QByteArray(50000, '}'), // nested objects
        QByteArray("\xff\xfe\x00\x01garbage", 12),
    };
    // The message shows only the first 20 bytes, since the nested inputs are very long.
    for (const auto& bytes : inputs)
        EXPECT_TRUE(InsertionHistory::entries(bytes).isEmpty()) << bytes.left(20).toStdString();

    // A large file is read whole; the limit is applied by the history built from it.
    QJsonArray big;
    for (int i = 0; i < 5000; ++i)
        big.append(validElement());
    const auto read = InsertionHistory::entries(fileOf(big));
    EXPECT_EQ(read.size(), 5000);
    EXPECT_EQ(InsertionHistory(true, read).entries().size(), 20);
}

TEST(InsertionHistory, MenuTitleIsOneLineCutAtCharacters)
{
    // Three emoji joined by two U+200D: 8 UTF-16 units, but one character to the user.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // A run of line breaks becomes one space, and a text of breaks alone becomes empty. Other
    // white space is left as it is, so "padded" and "line" end up three spaces apart. The limit
    // counts visible characters: 40 families, 320 units, stay whole, and 41 are cut to 39 and the
    // ellipsis. With limit 0 the ellipsis still appears.
    const struct
    {
        QString text;
        qsizetype maxLength;
        QString title;
    } cases[] = {
        {"first\n\nthird", 40, "first third"},
        {"a\r\nb\rc\u000Bd\u000Ce\u0085f\u2028g\u2029h", 40, "a b c d e f g h"},
        {"  padded \n line ", 40, "  padded   line "}, // other white space stays
        {"\n\r\n\u2028", 40, ""},
        {QString(41, 'x'), 40, QString(39, 'x') + QChar(0x2026)},
        {QString(40, 'x'), 40, QString(40, 'x')},
        {family.repeated(40), 40, family.repeated(40)},
        {family.repeated(41), 40, family.repeated(39) + QChar(0x2026)},
        {QString::fromUtf8("e\u0301").repeated(41), 40,
         QString::fromUtf8("e\u0301").repeated(39) + QChar(0x2026)},
        {"abc", 1, QString(QChar(0x2026))},
        {"a", 1, "a"},
        {"abc", 0, QString(QChar(0x2026))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertionHistory::menuTitle(c.text, c.maxLength), c.title)
            << c.text.toStdString() << " / " << c.maxLength;
}
