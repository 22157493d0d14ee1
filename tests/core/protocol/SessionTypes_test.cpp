/*
 * Checks the small value types that the protocol messages are built from: the raw texts of the
 * mode and kind enums, and the vocabulary entry with its JSON form, equality and hash. Enum texts
 * are matched exactly, whether they come as plain strings or as JSON values, and anything else
 * yields no value. Vocabulary entries are written and read back, refused when a member is missing
 * or mistyped, and finally put into both Qt and standard hash sets.
 */
#include "core/protocol/SessionTypes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

#include <unordered_set>

TEST(SessionTypes, RawTextsAreExactAndCaseSensitive)
{
    EXPECT_EQ(fromRaw<DictationMode>(u"dev"), DictationMode::dev);
    EXPECT_EQ(fromRaw<DictationMode>(u"daily"), DictationMode::daily);
    EXPECT_EQ(fromRaw<SessionKind>(u"dictation"), SessionKind::dictation);
    EXPECT_EQ(fromRaw<SessionKind>(u"command"), SessionKind::command);
    for (const char16_t* bad : {u"Dev", u"dev ", u"", u"DAILY"})
        EXPECT_EQ(fromRaw<DictationMode>(bad), std::nullopt)
            << QString::fromUtf16(bad).toStdString();
    for (const char16_t* bad : {u"dictate", u"Command", u""})
        EXPECT_EQ(fromRaw<SessionKind>(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();

    // Goes through every mode, so one whose text cannot be read back is caught here. The two lines
    // after the loop fix the order of the list as well.
    for (DictationMode mode : allDictationModes)
        EXPECT_EQ(fromRaw<DictationMode>(toRaw(mode)), mode);
    EXPECT_EQ(allDictationModes[0], DictationMode::dev);
    EXPECT_EQ(allDictationModes[1], DictationMode::daily);
}

TEST(SessionTypes, JsonRawValuesDecodeOnlyFromExactStrings)
{
    EXPECT_EQ(fromJsonRaw<DictationMode>(QJsonValue(u"dev"_qs)), DictationMode::dev);
    EXPECT_EQ(fromJsonRaw<SessionKind>(QJsonValue(u"command"_qs)), SessionKind::command);
    EXPECT_EQ(fromJsonRaw<DictationMode>(QJsonValue(u"Dev"_qs)), std::nullopt);
    EXPECT_EQ(fromJsonRaw<SessionKind>(QJsonValue(u"dictate"_qs)), std::nullopt);
    // A number or a null value is refused like an unknown text; it is neither converted to a
    // string nor used as an enum index.
    EXPECT_EQ(fromJsonRaw<DictationMode>(QJsonValue(1)), std::nullopt);
    EXPECT_EQ(fromJsonRaw<DictationMode>(QJsonValue()), std::nullopt);
}

TEST(UserVocabEntry, JsonFormAlwaysCarriesBothKeys)
{
    // An entry without aliases must still write the key as an empty array, because reading refuses
    // an object that lacks it.
    const UserVocabEntry bare{u"kubectl"_qs, {}};
    const QJsonObject written = bare.toJson().toObject();
    EXPECT_EQ(written.keys(), (QStringList{u"aliases"_qs, u"term"_qs}));
    EXPECT_TRUE(written.value(u"aliases").isArray());
    EXPECT_EQ(UserVocabEntry::fromJson(written), bare);

    const UserVocabEntry full{u"쿠버네티스/k8s"_qs, {u"쿠베"_qs, u"케이팔에스"_qs}};
    EXPECT_EQ(UserVocabEntry::fromJson(full.toJson()), full);
}

TEST(UserVocabEntry, DecodingRefusesMissingOrMistypedMembers)
{
    // Each row breaks one thing. A single bad alias, the 2 in the fifth row, refuses the whole
    // entry rather than being skipped, and null does not stand for an empty list.
    const char* cases[] = {
        R"({"term":"x"})",
        R"({"aliases":[]})",
        R"({"term":1,"aliases":[]})",
        R"({"term":"x","aliases":"y"})",
        R"({"term":"x","aliases":["a",2]})",
        R"({"term":"x","aliases":null})",
    };
    for (const char* json : cases) {
        const QJsonValue value = QJsonDocument::fromJson(json).object();
        EXPECT_EQ(UserVocabEntry::fromJson(value), std::nullopt) << json;
    }
    EXPECT_EQ(UserVocabEntry::fromJson(QJsonValue(u"x"_qs)), std::nullopt);
}

TEST(UserVocabEntry, EqualityAndHashFollowAliasOrder)
{
    // The three entries differ only in alias order or in the case of the term, and both
    // differences count.
    const UserVocabEntry a{u"gRPC"_qs, {u"지알피씨"_qs, u"grpc"_qs}};
    const UserVocabEntry reordered{u"gRPC"_qs, {u"grpc"_qs, u"지알피씨"_qs}};
    const UserVocabEntry otherCase{u"grpc"_qs, {u"지알피씨"_qs, u"grpc"_qs}};
    EXPECT_NE(a, reordered);
    EXPECT_NE(a, otherCase);
    EXPECT_EQ(a, (UserVocabEntry{u"gRPC"_qs, {u"지알피씨"_qs, u"grpc"_qs}}));

    // The alias count is part of the hash, so moving a text between term and aliases, or
    // splitting an alias, cannot collide by construction.
    QSet<UserVocabEntry> set{a, reordered, otherCase, a};
    EXPECT_EQ(set.size(), 3);
    // QSet hashes through qHash and std::unordered_set through std::hash by default, so each
    // container checks its own hook against the same equality.
    std::unordered_set<UserVocabEntry> stdSet{a, reordered, a};
    EXPECT_EQ(stdSet.size(), 2u);
}
