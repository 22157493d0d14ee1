// The one JSON reader of every decoder: the form of each type (the integer rule above all),
// and what required and optional members make of absent, null and mistyped values.
#include "core/common/JsonFields.h"
#include "core/protocol/SessionTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// The text is wrapped in brackets and element 0 taken out again, because QJsonDocument parses only
// arrays and objects at the top level. So a bare 3, true or null can be written as a case, and
// "[3]" becomes [[3]], whose first element is the array [3].
QJsonValue parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

TEST(JsonFields, IntegersAreWholeNumbersWithin64Bits)
{
    // The value counts, not the spelling: 3.0 is the integer 3, while 3.5 is refused rather than
    // rounded. 1e19 is whole but lies above the largest qint64, about 9.22e18, so it is refused
    // instead of overflowing, and -1e19 likewise at the lower end.
    const struct
    {
        const char* json;
        std::optional<qint64> integer;
    } cases[] = {
        {"3", 3},
        {"3.0", 3},
        {"-3", -3},
        {"0", 0},
        {"1", 1},
        {"9007199254740992", 9007199254740992},
        {"3.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"1e19", std::nullopt},
        {"-1e19", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[3]", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Both sides are optionals, so a refused value (nullopt) cannot pass for a real 0.
        EXPECT_EQ(Json::read<qint64>(parsed(c.json)), c.integer);
    }
}

TEST(JsonFields, EachTypeTakesOnlyItsForm)
{
    EXPECT_EQ(Json::read<QString>(parsed("\"a\"")), "a");
    EXPECT_EQ(Json::read<QString>(parsed("1")), std::nullopt);
    // An empty optional does not equal false, so this passes only if the value was really read.
    EXPECT_EQ(Json::read<bool>(parsed("false")), false);
    EXPECT_EQ(Json::read<bool>(parsed("0")), std::nullopt);
    EXPECT_EQ(Json::read<double>(parsed("2.5")), 2.5);
    EXPECT_EQ(Json::read<double>(parsed("\"2.5\"")), std::nullopt);
    // JSON text has no way to write infinity, so the QJsonValue is built directly. The double
    // reader lets it through: code that needs a finite number has to check that itself.
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Json::read<double>(QJsonValue(infinity)), infinity);

    EXPECT_EQ(Json::read<QStringList>(parsed(R"(["a", "b"])")), (QStringList{"a", "b"}));
    // An empty array is a valid empty list, not a failed read.
    EXPECT_EQ(Json::read<QStringList>(parsed("[]")), QStringList());
    EXPECT_EQ(Json::read<QStringList>(parsed(R"(["a", 1])")), std::nullopt); // spoils the list
    EXPECT_EQ(Json::read<QStringList>(parsed(R"({"a": "b"})")), std::nullopt);

    using Counts = QMap<QString, qint64>;
    // The values follow the integer rule above, so 2.0 counts as 2, and in the next check a single
    // 2.5 refuses the whole map.
    EXPECT_EQ(Json::read<Counts>(parsed(R"({"a": 1, "b": 2.0})")), (Counts{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(Json::read<Counts>(parsed(R"({"a": 1, "b": 2.5})")), std::nullopt);
    EXPECT_EQ(Json::read<Counts>(parsed("[1]")), std::nullopt);

    // Enum names are matched with their exact case.
    EXPECT_EQ(Json::read<DictationMode>(parsed("\"daily\"")), DictationMode::daily);
    EXPECT_EQ(Json::read<DictationMode>(parsed("\"Daily\"")), std::nullopt);
    EXPECT_EQ(Json::read<UserVocabEntry>(parsed(R"({"term": "Qt", "aliases": []})")),
              (UserVocabEntry{"Qt", {}}));
}

TEST(JsonFields, RequiredAndOptionalMembers)
{
    // The key x is in no member of this object and stands for the absent case; n is present but
    // null.
    const QJsonValue object = parsed(R"({"s": "a", "n": null, "i": 7, "b": true})");
    const struct
    {
        const char* what;
        // The callback checks the returned value, the loop checks ok() afterwards. Both are
        // needed: a failed required read returns an empty string or 0, which could also be real
        // data, and only ok() tells them apart.
        std::function<void(JsonFields&)> read;
        bool ok;
    } cases[] = {
        {"required present", [](JsonFields& f) { EXPECT_EQ(f.required<QString>(u"s"), "a"); },
         true},
        {"required absent", [](JsonFields& f) { EXPECT_EQ(f.required<QString>(u"x"), ""); }, false},
        {"required null", [](JsonFields& f) { f.required<QString>(u"n"); }, false},
        {"required of another form", [](JsonFields& f) { EXPECT_EQ(f.required<qint64>(u"s"), 0); },
         false},
        {"optional present", [](JsonFields& f) { EXPECT_EQ(f.optional<qint64>(u"i"), 7); }, true},
        {"optional absent",
         [](JsonFields& f) { EXPECT_EQ(f.optional<qint64>(u"x"), std::nullopt); }, true},
        {"optional null", [](JsonFields& f) { EXPECT_EQ(f.optional<QString>(u"n"), std::nullopt); },
         true},
        {"optional of another form",
         [](JsonFields& f) { EXPECT_EQ(f.optional<bool>(u"i"), std::nullopt); }, false},
        {"accepted",
         [](JsonFields& f) { f.required<qint64>(u"i", [](const qint64& v) { return v > 0; }); },
         true},
        {"refused by accept",
         [](JsonFields& f) {
             // The member is 7, and 7 > 7 is false. A refused value gives nullopt like an absent
             // one, but it also makes ok() false, which absence does not.
             EXPECT_EQ(f.optional<qint64>(u"i", [](const qint64& v) { return v > 7; }),
                       std::nullopt);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own reader, because a failure in one would stay set for the next.
        JsonFields fields(object);
        c.read(fields);
        EXPECT_EQ(fields.ok(), c.ok);
    }

    // A failure stays, whatever is read after it.
    JsonFields fields(object);
    fields.required<QString>(u"x");
    // Reads after a failure still return their real values, so a decoder may read its members in a
    // row and ask ok() once at the end.
    EXPECT_EQ(fields.required<bool>(u"b"), true);
    EXPECT_FALSE(fields.ok());

    // A value that is no object has no members, not even optional ones.
    for (const char* json : {"[]", "\"a\"", "null"}) {
        JsonFields notObject(parsed(json));
        EXPECT_EQ(notObject.optional<QString>(u"s"), std::nullopt);
        EXPECT_FALSE(notObject.ok()) << json;
    }
}

TEST(JsonFields, ParseObjectTakesOnlyAnObject)
{
    EXPECT_EQ(Json::parseObject(R"({"a": 1})"), (QJsonObject{{"a", 1}}));
    // An array, a cut-off object, empty text and a bare null: valid JSON of another form is
    // refused just like broken JSON.
    for (const char* text : {"[1]", "{\"a\": ", "", "null"}) {
        EXPECT_EQ(Json::parseObject(text), std::nullopt) << text;
    }
}

} // namespace
