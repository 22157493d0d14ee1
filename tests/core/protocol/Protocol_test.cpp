/*
 * Checks the JSON messages exchanged with the server, in both directions. Outgoing start messages
 * are compared byte for byte, so key order, escaping and left-out fields are all part of the
 * contract, and are then parsed again to show that nothing is lost. Incoming frames go through
 * ServerMessage::decode, which returns either a message or a DecodeError; the helpers decoded and
 * decodeError each unwrap one side of that result for the tables. Unknown types and actions decode
 * to an Unknown value, while malformed or oversized frames give an error.
 */
#include "core/protocol/Protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The same id is spelled out in the expected JSON of the encoding tests, so the two must change
// together.
const QString kId = u"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a"_qs;

// The smallest start message, used as the baseline: the tests compare others with it or change one
// field of a copy.
StartMessage dictation(std::optional<QString> token = std::nullopt)
{
    return StartMessage(kId, 16000, PolishMode::minimal, token, DictationMode::dev,
                        SessionKind::dictation);
}

// u8 literals consist of char8_t, which QByteArray does not accept directly, hence the cast. The
// length is found by looking for the terminating zero, so the text must not contain one.
QByteArray bytes(const char8_t* utf8)
{
    return QByteArray(reinterpret_cast<const char*>(utf8));
}

// Decodes through the text overload. ADD_FAILURE records the problem without leaving the function,
// which the ASSERT macros could not do here because they need a void return. The default message
// returned then lets the calling table go on to its next row.
ServerMessage decoded(const char* json)
{
    auto result = ServerMessage::decode(QString::fromUtf8(json));
    if (auto* error = std::get_if<ServerMessage::DecodeError>(&result)) {
        ADD_FAILURE() << json << ": " << error->description().toStdString();
        return {};
    }
    return std::get<ServerMessage>(result);
}

// Decodes through the byte overload, so between them the two helpers exercise both. A frame that
// decodes yields no value, which compares unequal to any expected error.
std::optional<ServerMessage::DecodeError> decodeError(const QByteArray& json)
{
    auto result = ServerMessage::decode(json);
    if (auto* error = std::get_if<ServerMessage::DecodeError>(&result))
        return *error;
    return std::nullopt;
}

} // namespace

TEST(StartMessage, MinimalMessageHasSixSortedKeys)
{
    // Fields without a value are left out altogether, not written as null: token, lang, lastText
    // and userVocab do not appear.
    EXPECT_EQ(dictation().encoded(),
              bytes(u8R"({"kind":"dictation","mode":"dev","polish":"minimal","sampleRate":16000,)"
                    u8R"("sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a","type":"start"})"));
}

TEST(StartMessage, EveryFieldInKeyOrderWithSlashesAndUtf8Unescaped)
{
    const StartMessage message(
        kId, 16000, PolishMode::off, u"eyJ0/eXAi+Oi==/x"_qs, DictationMode::daily,
        SessionKind::command,
        QList<UserVocabEntry>{{u"CI/CD"_qs, {u"씨아이 씨디"_qs}}, {u"東京"_qs, {}}},
        u"지난 \"문장\"\\끝\n\t\x01"_qs, DictationLanguage::ja);
    EXPECT_EQ(message.encoded(),
              bytes(u8R"({"kind":"command","lang":"ja","lastText":"지난 \"문장\"\\끝\n\t\u0001",)"
                    u8R"("mode":"daily","polish":"off","sampleRate":16000,)"
                    u8R"("sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a",)"
                    u8R"("token":"eyJ0/eXAi+Oi==/x","type":"start",)"
                    u8R"("userVocab":[{"aliases":["씨아이 씨디"],"term":"CI/CD"},)"
                    u8R"({"aliases":[],"term":"東京"}]})"));
}

TEST(StartMessage, TextIsWrittenAsUtf8WithOnlyJsonEscapes)
{
    // Each row gives a text and its exact quoted JSON form. A lone surrogate has no UTF-8
    // encoding, so U+FFFD, the bytes ef bf bd, takes its place and the text after it is kept.
    const struct
    {
        QString text;
        QByteArray json;
    } cases[] = {
        {u"a/b"_qs, R"("a/b")"},
        {u"\"\\"_qs, R"("\"\\")"},
        {u"\b\f\n\r\t"_qs, R"("\b\f\n\r\t")"},
        {QString(QChar(0)) + QChar(0x1f), R"("\u0000\u001f")"},
        {u"\x7f"_qs, "\"\x7f\""},                                // DEL needs no escape
        {u"é한"_qs, bytes(u8"\"é한\"")},                         // two and three bytes
        {u"\u2028"_qs, "\"\xe2\x80\xa8\""},                      // line separator as it is
        {u"😀"_qs, "\"\xf0\x9f\x98\x80\""},                       // a surrogate pair
        {QString(QChar(0xD83D)) + u"x"_qs, "\"\xef\xbf\xbdx\""}, // a lone surrogate
        {QString(QChar(0xDE00)), "\"\xef\xbf\xbd\""},
        {{}, R"("")"},
    };
    for (const auto& c : cases) {
        StartMessage message = dictation();
        message.lastText = c.text;
        const QByteArray encoded = message.encoded();
        // lastText comes directly after kind because the baseline message has no lang, which would
        // sort between them.
        const QByteArray prefix = R"({"kind":"dictation","lastText":)";
        ASSERT_TRUE(encoded.startsWith(prefix)) << encoded.toStdString();
        EXPECT_EQ(encoded.mid(prefix.size(), c.json.size()), c.json) << c.text.toStdString();
        // Seeing the next key right after the value proves that the value ended there. The compare
        // above covers only the expected length and would miss extra bytes.
        EXPECT_EQ(encoded.mid(prefix.size() + c.json.size(), 8), R"(,"mode":)");
    }
}

TEST(StartMessage, KoreanIsStoredAsNoLanguage)
{
    // The constructor turns ko into no value, so a Korean message equals one for which no language
    // was given, and its JSON has no lang key.
    const StartMessage korean(kId, 16000, PolishMode::minimal, std::nullopt, DictationMode::dev,
                              SessionKind::dictation, std::nullopt, std::nullopt,
                              DictationLanguage::ko);
    EXPECT_EQ(korean.lang, std::nullopt);
    EXPECT_EQ(korean, dictation());
    EXPECT_FALSE(korean.encoded().contains("lang"));

    // Assigning the field afterwards is enough to have it written; encoded() reads the current
    // value.
    StartMessage japanese = korean;
    japanese.lang = DictationLanguage::ja;
    EXPECT_TRUE(japanese.encoded().startsWith(R"({"kind":"dictation","lang":"ja","mode")"));
}

// Encodes each message, parses it with Qt's own JSON reader and rebuilds it. This catches output
// that looks right but is not valid JSON, as well as fields that do not survive the trip.
TEST(StartMessage, EncodedFormReadsBackEqual)
{
    std::vector<StartMessage> messages{dictation(), dictation(u"tok"_qs)};
    // The hard values are an empty vocabulary list, a slash in the token and a text starting with
    // a zero character. The _qs literal takes its length from the array, so that zero does not cut
    // the text short.
    messages.push_back(StartMessage(kId, 8000, PolishMode::off, u"t/1"_qs, DictationMode::daily,
                                    SessionKind::command, QList<UserVocabEntry>{},
                                    u"\u0000\u001f\u007f😀"_qs, DictationLanguage::ja));
    messages.push_back(StartMessage(kId, 16000, PolishMode::minimal, std::nullopt,
                                    DictationMode::dev, SessionKind::dictation,
                                    QList<UserVocabEntry>{{u"a\"b"_qs, {u"c\\d"_qs, u"e/f"_qs}}}));
    for (const StartMessage& message : messages) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(message.encoded(), &error);
        // A failed parse would leave an empty object, and the comparison below would then fail
        // without showing the real cause.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << message.encoded().toStdString();
        EXPECT_EQ(StartMessage::fromJson(document.object()), message)
            << message.encoded().toStdString();
    }
}

TEST(StartMessage, ReadingRequiresTheCoreFields)
{
    const QJsonObject full = QJsonDocument::fromJson(dictation().encoded()).object();
    // Each required key is removed from a fresh copy, so every refusal is due to that key alone.
    for (const char* key : {"type", "sessionId", "sampleRate", "polish", "mode", "kind"}) {
        QJsonObject missing = full;
        missing.remove(QLatin1String(key));
        EXPECT_EQ(StartMessage::fromJson(missing), std::nullopt) << key;
    }
    QJsonObject withNulls = full;
    // For the optional fields null counts as absent, so the result equals the baseline message.
    withNulls.insert(u"token", QJsonValue::Null);
    withNulls.insert(u"lang", QJsonValue::Null);
    EXPECT_EQ(StartMessage::fromJson(withNulls), dictation());
    // A value that is present but unknown is not replaced by a default: "Dev" in the wrong case
    // refuses the whole message.
    QJsonObject badMode = full;
    badMode.insert(u"mode", u"Dev"_qs);
    EXPECT_EQ(StartMessage::fromJson(badMode), std::nullopt);
}

TEST(ClientMessage, ControlFramesHaveExactTexts)
{
    EXPECT_EQ(ClientMessage::stop().json(), u"{\"type\":\"stop\"}"_qs);
    EXPECT_EQ(ClientMessage::stop().json().toUtf8().size(), 15);
    EXPECT_EQ(ClientMessage::cancel().json(), u"{\"type\":\"cancel\"}"_qs);
    EXPECT_EQ(ClientMessage::cancel().json().toUtf8().size(), 17);
    // The text form of a start message must carry the same bytes as encoded(), so the two cannot
    // drift apart.
    EXPECT_EQ(ClientMessage::start(dictation(u"t"_qs)).json().toUtf8(),
              dictation(u"t"_qs).encoded());
    // Equality looks at the start message inside, not just at the kind of frame; here only the
    // token differs.
    EXPECT_NE(ClientMessage::start(dictation()), ClientMessage::start(dictation(u"t"_qs)));
    EXPECT_NE(ClientMessage::stop(), ClientMessage::cancel());
}

TEST(DictationLanguage, DefaultFollowsOnlyTheFirstPreferredTag)
{
    // Only the first tag counts: with en-US ahead of ja-JP the answer is ko. The match depends on
    // case, so JA-JP falls back to ko too, as does an empty list.
    const struct
    {
        QStringList tags;
        DictationLanguage expected;
    } cases[] = {
        {{}, DictationLanguage::ko},
        {{u"ja"_qs}, DictationLanguage::ja},
        {{u"ja-JP"_qs, u"en-US"_qs}, DictationLanguage::ja},
        {{u"en-US"_qs, u"ja-JP"_qs}, DictationLanguage::ko},
        {{u"JA-JP"_qs}, DictationLanguage::ko},
        {{u"ko-KR"_qs}, DictationLanguage::ko},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultDictationLanguage(c.tags), c.expected) << c.tags.join(u',').toStdString();
}

TEST(ServerMessage, DecodesEveryTypeWithItsDefaults)
{
    using SM = ServerMessage;
    // Missing members take defaults: a final without raw repeats its text there, and an error
    // without a code gets "internal". A null number counts as absent, and 3.0 is accepted as the
    // whole number 3. Types are matched by case, so "Final" is an unknown type that keeps its
    // name, not an error.
    const struct
    {
        const char* json;
        ServerMessage expected;
    } cases[] = {
        {R"({"type":"ready","extra":[1,2]})", {SM::Ready{}}},
        {R"({"type":"partial"})", {SM::Partial{}}},
        {R"({"type":"partial","text":"안녕"})", {SM::Partial{u"안녕"_qs}}},
        {R"({"type":"transcript","text":"a"})", {SM::Transcript{u"a"_qs, std::nullopt}}},
        {R"({"type":"transcript","sttMs":412})", {SM::Transcript{{}, 412}}},
        {R"({"type":"final","text":"Hi."})",
         {FinalResult{u"Hi."_qs, u"Hi."_qs, false, {}, {}, {}}}},
        {R"({"type":"final","text":"Hi.","raw":"hi","polished":true,"reason":"ok",)"
         R"("polishMs":12,"totalMs":null})",
         {FinalResult{u"Hi."_qs, u"hi"_qs, true, u"ok"_qs, 12, std::nullopt}}},
        {R"({"type":"final","text":"","totalMs":3.0})", {FinalResult{{}, {}, false, {}, {}, 3}}},
        {R"({"type":"error"})", {SM::Error{u"internal"_qs, {}}}},
        {R"({"type":"error","code":"unauthorized","message":"m"})",
         {SM::Error{u"unauthorized"_qs, u"m"_qs}}},
        {R"({"type":"Final","text":"x"})", {SM::Unknown{u"Final"_qs}}},
        {R"({"type":""})", {SM::Unknown{{}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded(c.json), c.expected) << c.json;
}

TEST(ServerMessage, DecodesCommandActions)
{
    using A = CommandAction;
    // An action that is missing, unknown or lacks a usable argument becomes Unknown, while the
    // rest of the frame, such as raw and unlisted, is still kept. For replaceLast an empty text
    // does the same, but an unrecognized lang is merely dropped: "fr" still replaces the text.
    const struct
    {
        const char* json;
        CommandResult expected;
    } cases[] = {
        {R"({"type":"command"})", {{A::Unknown{}}, {}, {}, false}},
        {R"({"type":"command","action":"setMode","mode":"daily","raw":"r","totalMs":9})",
         {{A::SetMode{DictationMode::daily}}, u"r"_qs, 9, false}},
        {R"({"type":"command","action":"setMode","mode":"Dev"})", {{A::Unknown{}}, {}, {}, false}},
        {R"({"type":"command","action":"setMode"})", {{A::Unknown{}}, {}, {}, false}},
        {R"({"type":"command","action":"setAutoMode","on":false})",
         {{A::SetAutoMode{false}}, {}, {}, false}},
        {R"({"type":"command","action":"setAutoMode"})", {{A::Unknown{}}, {}, {}, false}},
        {R"({"type":"command","action":"setPolish","on":true})",
         {{A::SetPolish{true}}, {}, {}, false}},
        {R"({"type":"command","action":"setPolish","on":null})", {{A::Unknown{}}, {}, {}, false}},
        {R"({"type":"command","action":"replaceLast","text":"새 문장","lang":"ja"})",
         {{A::ReplaceLast{u"새 문장"_qs, u"ja"_qs}}, {}, {}, false}},
        {R"({"type":"command","action":"replaceLast","text":"x","lang":"fr"})",
         {{A::ReplaceLast{u"x"_qs, std::nullopt}}, {}, {}, false}},
        {R"({"type":"command","action":"replaceLast","text":"x","lang":"EN"})",
         {{A::ReplaceLast{u"x"_qs, std::nullopt}}, {}, {}, false}},
        {R"({"type":"command","action":"replaceLast","text":""})", {{A::Unknown{}}, {}, {}, false}},
        {R"({"type":"command","action":"revertLast"})", {{A::RevertLast{}}, {}, {}, false}},
        {R"({"type":"command","action":"deleteLast"})", {{A::DeleteLast{}}, {}, {}, false}},
        {R"({"type":"command","action":"pressEnter"})", {{A::PressEnter{}}, {}, {}, false}},
        {R"({"type":"command","action":"insertNewline"})", {{A::InsertNewline{}}, {}, {}, false}},
        {R"({"type":"command","action":"undoEdit"})", {{A::UndoEdit{}}, {}, {}, false}},
        {R"({"type":"command","action":"UndoEdit","raw":"open vim","unlisted":true})",
         {{A::Unknown{}}, u"open vim"_qs, {}, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded(c.json), ServerMessage{c.expected}) << c.json;
}

TEST(ServerMessage, UndecodableFramesGiveTheirError)
{
    const auto missing = [](const char* f) {
        return ServerMessage::DecodeError::missingField(QString::fromLatin1(f));
    };
    const auto invalid = ServerMessage::DecodeError::invalidJSON();
    // Two errors are told apart. A required member that is absent or null is named as missing,
    // while one of the wrong type makes the frame invalid. The wrong type wins: {"polished":"yes"}
    // has no type either, yet it is reported as invalid. Numbers must be whole and fit the
    // integer: 1.5 has a fraction, and 1e19 exceeds the 64-bit signed maximum of about 9.2e18.
    const struct
    {
        QByteArray json;
        ServerMessage::DecodeError expected;
    } cases[] = {
        {R"({"text":"x"})", missing("type")},
        {R"({"type":null})", missing("type")},
        {R"({"type":"final"})", missing("text")},
        {R"({"type":"final","raw":"r"})", missing("text")},
        {R"({"polished":"yes"})", invalid},
        {R"({"type":"final","text":"x","polished":"true"})", invalid},
        {R"({"type":"partial","text":5})", invalid},
        {R"({"type":7})", invalid},
        {R"({"type":"command","action":"setPolish","on":1})", invalid},
        {R"({"type":"command","action":"setPolish","on":"true"})", invalid},
        {R"({"type":"final","text":"x","totalMs":1.5})", invalid},
        {R"({"type":"final","text":"x","totalMs":1e19})", invalid},
        {R"({"type":"final","text":"x","totalMs":"5"})", invalid},
        {R"({"type":"error","code":{}})", invalid},
        {"", invalid},
        {"[]", invalid},
        {R"([{"type":"ready"}])", invalid},
        {R"("ready")", invalid},
        {"not json", invalid},
        {R"({"type":"ready"} trailing)", invalid},
        {R"({"type":"ready")", invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeError(c.json), c.expected) << c.json.toStdString();
}

TEST(ServerMessage, LargeAndDeepFramesAreHandled)
{
    // A final frame of exactly the cap decodes, in either form; one byte more is refused
    // unread. A deeply nested unknown member is refused by the reader's nesting limit rather
    // than exhausting the stack.
    const QByteArray head = R"({"type":"final","text":")", tail = R"("})";
    // Pads the text so that head, fill and tail together come to exactly maxFrameBytes.
    const qsizetype fill = ServerMessage::maxFrameBytes - head.size() - tail.size();
    const QByteArray atTheCap = head + QByteArray(fill, 'a') + tail;
    const ServerMessage message = decoded(atTheCap.constData());
    // get() is dereferenced below, so a message of another type has to stop the test here.
    ASSERT_TRUE(message.is<FinalResult>());
    EXPECT_EQ(message.get<FinalResult>()->text.size(), fill);
    // Two bytes of UTF-8 per character: the text form counts bytes too, not characters.
    const QString wide =
        QString::fromUtf8(head) + QString(fill / 2 + 1, QChar(0xe9)) + QString::fromUtf8(tail);
    // A trailing space is harmless in JSON, so only the size can cause the first two refusals. The
    // wide text has fill / 2 + 1 characters of two bytes each, at least fill + 1 bytes, and so
    // passes the cap in bytes while staying well below it in characters.
    for (const auto& over :
         {ServerMessage::decode(atTheCap + ' '),
          ServerMessage::decode(QString::fromUtf8(atTheCap + ' ')), ServerMessage::decode(wide)}) {
        ASSERT_TRUE(std::holds_alternative<ServerMessage::DecodeError>(over));
        EXPECT_EQ(std::get<ServerMessage::DecodeError>(over),
                  ServerMessage::DecodeError::tooLarge());
    }

    // The brackets are balanced, so the depth is the only thing wrong. The expected error is
    // invalidJSON, not tooLarge, so this frame has to stay under the size cap.
    const QByteArray deep =
        R"({"type":"ready","x":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    EXPECT_EQ(decodeError(deep), ServerMessage::DecodeError::invalidJSON());
}

TEST(ServerMessage, TerminalCases)
{
    EXPECT_FALSE(decoded(R"({"type":"ready"})").isTerminal());
    EXPECT_FALSE(decoded(R"({"type":"partial"})").isTerminal());
    EXPECT_FALSE(decoded(R"({"type":"transcript"})").isTerminal());
    // An unknown type does not end the session, so a client can skip a message it does not know.
    EXPECT_FALSE(decoded(R"({"type":"bye"})").isTerminal());
    EXPECT_TRUE(decoded(R"({"type":"final","text":""})").isTerminal());
    // A command is terminal even when its action is missing and decodes to Unknown.
    EXPECT_TRUE(decoded(R"({"type":"command"})").isTerminal());
    EXPECT_TRUE(decoded(R"({"type":"error"})").isTerminal());
}
