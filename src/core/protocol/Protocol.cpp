/*
 * Translates between typed messages and the gateway's JSON text. Outgoing messages become text
 * through json(), which uses encoded() for the start message; fromJson reads such a message back.
 * Incoming text passes the size limit, is parsed into an object, has its known fields read into
 * one Wire, and only then is mapped by its "type" to a message. Broken JSON, a mistyped field or a
 * missing required key ends in a DecodeError, while unfamiliar types and commands become Unknown
 * values.
 */
#include "core/protocol/Protocol.h"

#include "core/common/JsonFields.h"
#include "core/common/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

DictationLanguage defaultDictationLanguage(const QStringList& preferredLanguages)
{
    // Only the start of the tag is compared, so "ja-JP" matches; "en-US" followed by "ja-JP" gives
    // ko, as does an empty list.
    if (!preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(u"ja"))
        return DictationLanguage::ja;
    return DictationLanguage::ko;
}

// ---- Start message -------------------------------------------------------------------

StartMessage::StartMessage(QString sessionId, qint64 sampleRate, PolishMode polish,
                           std::optional<QString> token, DictationMode mode, SessionKind kind,
                           std::optional<QList<UserVocabEntry>> userVocab,
                           std::optional<QString> lastText, std::optional<DictationLanguage> lang)
    : sessionId(std::move(sessionId))
    , sampleRate(sampleRate)
    , polish(polish)
    , token(std::move(token))
    , mode(mode)
    , kind(kind)
    , userVocab(std::move(userVocab))
    , lastText(std::move(lastText))
    , lang(lang == DictationLanguage::ko ? std::nullopt : lang)
{}

namespace {

// The key text brings its own punctuation, so each caller decides whether a brace, a bracket or a
// comma comes before the member.
void appendMember(QByteArray& out, const char* key, QStringView value)
{
    out.append(key);
    Json::appendString(out, value);
}

} // namespace

QByteArray StartMessage::encoded() const
{
    // Members in ascending key order, written by hand: every key is fixed, and the
    // gateway is given exactly these bytes.
    qsizetype textSize =
        sessionId.size() + (token ? token->size() : 0) + (lastText ? lastText->size() : 0);
    if (userVocab) {
        for (const UserVocabEntry& entry : *userVocab) {
            textSize += entry.term.size() + 24;
            for (const QString& alias : entry.aliases)
                textSize += alias.size() + 3;
        }
    }
    QByteArray out;
    // UTF-8 needs at most three bytes per UTF-16 unit, as a surrogate pair takes four for two.
    // Escapes can need more, and then the array grows.
    out.reserve(160 + 3 * textSize);
    // kind is always present, so it carries the opening brace and the members after it can all
    // begin with a comma.
    appendMember(out, "{\"kind\":", toRaw(kind));
    if (lang)
        appendMember(out, ",\"lang\":", toRaw(*lang));
    if (lastText)
        appendMember(out, ",\"lastText\":", *lastText);
    appendMember(out, ",\"mode\":", toRaw(mode));
    appendMember(out, ",\"polish\":", toRaw(polish));
    out.append(",\"sampleRate\":");
    out.append(QByteArray::number(sampleRate));
    appendMember(out, ",\"sessionId\":", sessionId);
    if (token)
        appendMember(out, ",\"token\":", *token);
    appendMember(out, ",\"type\":", type);
    if (userVocab) {
        out.append(",\"userVocab\":[");
        bool firstEntry = true;
        for (const UserVocabEntry& entry : *userVocab) {
            // An entry with the term "Qt" and the aliases "cute" and "q t" becomes
            // {"aliases":["cute","q t"],"term":"Qt"}; without aliases the array stays empty.
            out.append(firstEntry ? "{\"aliases\":[" : ",{\"aliases\":[");
            firstEntry = false;
            bool firstAlias = true;
            for (const QString& alias : entry.aliases) {
                if (!firstAlias)
                    out.append(',');
                firstAlias = false;
                Json::appendString(out, alias);
            }
            appendMember(out, "],\"term\":", entry.term);
            out.append('}');
        }
        out.append(']');
    }
    out.append('}');
    return out;
}

std::optional<StartMessage> StartMessage::fromJson(const QJsonValue& value)
{
    JsonFields fields(value);
    const auto type = fields.required<QString>(u"type");
    const auto sessionId = fields.required<QString>(u"sessionId");
    const auto sampleRate = fields.required<qint64>(u"sampleRate");
    const auto polish = fields.required<PolishMode>(u"polish");
    const auto token = fields.optional<QString>(u"token");
    const auto mode = fields.required<DictationMode>(u"mode");
    const auto kind = fields.required<SessionKind>(u"kind");
    auto vocab = fields.optional<QList<UserVocabEntry>>(u"userVocab");
    const auto lastText = fields.optional<QString>(u"lastText");
    const auto lang = fields.optional<DictationLanguage>(u"lang");
    // One check covers all the reads above, so their values count only once it passes. A "lang" of
    // "ko" is accepted and then dropped by the constructor, which makes the message equal to one
    // without it.
    if (!fields.ok() || type != u"start")
        return std::nullopt;
    return StartMessage(sessionId, sampleRate, polish, token, mode, kind, std::move(vocab),
                        lastText, lang);
}

// ---- Client messages -----------------------------------------------------------------

QString ClientMessage::json() const
{
    if (const auto* start = std::get_if<StartMessage>(&value))
        return QString::fromUtf8(start->encoded());
    if (std::holds_alternative<Stop>(value))
        return QStringLiteral("{\"type\":\"stop\"}");
    // Cancel is what remains of the three alternatives; a new one needs its own branch above, or
    // it would be sent as a cancel.
    return QStringLiteral("{\"type\":\"cancel\"}");
}

// ---- Server messages -----------------------------------------------------------------

bool ServerMessage::isTerminal() const
{
    // Unknown is not among them: a frame of an unfamiliar type does not count as the result.
    return is<FinalResult>() || is<CommandResult>() || is<Error>();
}

QString ServerMessage::DecodeError::description() const
{
    if (kind == Kind::missingField)
        return QStringLiteral("missing field \"%1\"").arg(field);
    if (kind == Kind::tooLarge)
        return QStringLiteral("frame over %1 bytes").arg(maxFrameBytes);
    return QStringLiteral("invalid JSON");
}

namespace {

// Every field a gateway frame may carry, read before the frame is mapped.
struct Wire
{
    // action, mode and lang are kept as plain text, so an unfamiliar word in them does not make
    // the frame invalid.
    std::optional<QString> type, text, raw, reason, code, message, action, mode, lang;
    std::optional<bool> polished, on, unlisted;
    std::optional<qint64> sttMs, polishMs, totalMs;
};

std::optional<Wire> readWire(const QJsonObject& object)
{
    JsonFields fields(object);
    Wire w;
    w.type = fields.optional<QString>(u"type");
    w.text = fields.optional<QString>(u"text");
    w.raw = fields.optional<QString>(u"raw");
    w.polished = fields.optional<bool>(u"polished");
    w.reason = fields.optional<QString>(u"reason");
    w.sttMs = fields.optional<qint64>(u"sttMs");
    w.polishMs = fields.optional<qint64>(u"polishMs");
    w.totalMs = fields.optional<qint64>(u"totalMs");
    w.code = fields.optional<QString>(u"code");
    w.message = fields.optional<QString>(u"message");
    w.action = fields.optional<QString>(u"action");
    w.mode = fields.optional<QString>(u"mode");
    w.on = fields.optional<bool>(u"on");
    w.lang = fields.optional<QString>(u"lang");
    w.unlisted = fields.optional<bool>(u"unlisted");
    // Fields the frame's type has no use for count too: a "ready" frame with a number as "text" is
    // refused.
    if (!fields.ok())
        return std::nullopt;
    return w;
}

// A known action whose argument is absent or unusable falls through to the last return:
// "setPolish" without "on", or "setMode" with a mode that fromRaw does not know, gives Unknown. A
// command frame is thus still decoded as a command.
CommandAction commandAction(const Wire& w)
{
    using A = CommandAction;
    const QString action = w.action.value_or(QString());
    if (action == u"setMode") {
        if (const auto mode = w.mode ? fromRaw<DictationMode>(*w.mode) : std::nullopt)
            return {A::SetMode{*mode}};
    } else if (action == u"setAutoMode") {
        if (w.on)
            return {A::SetAutoMode{*w.on}};
    } else if (action == u"setPolish") {
        if (w.on)
            return {A::SetPolish{*w.on}};
    } else if (action == u"replaceLast") {
        if (w.text && !w.text->isEmpty()) {
            std::optional<QString> lang;
            // An absent optional equals none of these, so lang stays absent; any other language is
            // dropped while the replacement text is kept.
            if (w.lang == u"en" || w.lang == u"ko" || w.lang == u"ja")
                lang = w.lang;
            return {A::ReplaceLast{*w.text, lang}};
        }
    } else if (action == u"revertLast") {
        return {A::RevertLast{}};
    } else if (action == u"deleteLast") {
        return {A::DeleteLast{}};
    } else if (action == u"pressEnter") {
        return {A::PressEnter{}};
    } else if (action == u"insertNewline") {
        return {A::InsertNewline{}};
    } else if (action == u"undoEdit") {
        return {A::UndoEdit{}};
    }
    return {A::Unknown{}};
}

} // namespace

std::variant<ServerMessage, ServerMessage::DecodeError>
ServerMessage::decode(const QByteArray& utf8)
{
    if (utf8.size() > maxFrameBytes)
        return DecodeError::tooLarge();
    const auto object = Json::parseObject(utf8);
    if (!object)
        return DecodeError::invalidJSON();
    const std::optional<Wire> wire = readWire(*object);
    if (!wire)
        return DecodeError::invalidJSON();
    const Wire& w = *wire;
    if (!w.type)
        return DecodeError::missingField(QStringLiteral("type"));

    const QString& type = *w.type;
    if (type == u"ready")
        return ServerMessage{Ready{}};
    if (type == u"partial")
        return ServerMessage{Partial{w.text.value_or(QString())}};
    if (type == u"transcript")
        return ServerMessage{Transcript{w.text.value_or(QString()), w.sttMs}};
    if (type == u"final") {
        // An empty text passes; only an absent or null one is an error.
        if (!w.text)
            return DecodeError::missingField(QStringLiteral("text"));
        // Without "raw" the final text stands in for it, so both members are then equal.
        return ServerMessage{FinalResult{*w.text, w.raw.value_or(*w.text),
                                         w.polished.value_or(false), w.reason.value_or(QString()),
                                         w.polishMs, w.totalMs}};
    }
    if (type == u"command")
        return ServerMessage{CommandResult{commandAction(w), w.raw.value_or(QString()), w.totalMs,
                                           w.unlisted.value_or(false)}};
    if (type == u"error")
        return ServerMessage{
            Error{w.code.value_or(QStringLiteral("internal")), w.message.value_or(QString())}};
    // Not an error: the type text is kept, and the caller can tell such a frame from broken input.
    return ServerMessage{Unknown{type}};
}

std::variant<ServerMessage, ServerMessage::DecodeError> ServerMessage::decode(const QString& text)
{
    // Each UTF-16 unit is at least one byte of UTF-8: so long a text is too large unconverted.
    if (text.size() > maxFrameBytes)
        return DecodeError::tooLarge();
    // The byte count is checked again there: 600,000 Hangul syllables pass the test above but take
    // 1,800,000 bytes, over the limit of 1,048,576.
    return decode(text.toUtf8());
}
