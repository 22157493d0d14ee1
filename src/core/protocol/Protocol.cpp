#include "core/protocol/Protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

DictationLanguage defaultDictationLanguage(const QStringList& preferredLanguages)
{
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

// A JSON string: the text as UTF-8, with only what JSON demands escaped. Encoded straight
// from UTF-16 into the output, as this runs for every vocabulary term and alias.
void appendString(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    // Three bytes per UTF-16 unit at most (a surrogate pair makes four from two), and six
    // for an escaped control character.
    out.resize(start + 2 + 6 * text.size());
    char* o = out.data() + start;
    *o++ = '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *o++ = static_cast<char>(c);
                continue;
            }
            *o++ = '\\';
            switch (c) {
            case '"':
            case '\\':
                *o++ = static_cast<char>(c);
                break;
            case '\b':
                *o++ = 'b';
                break;
            case '\f':
                *o++ = 'f';
                break;
            case '\n':
                *o++ = 'n';
                break;
            case '\r':
                *o++ = 'r';
                break;
            case '\t':
                *o++ = 't';
                break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = hex[c >> 4];
                *o++ = hex[c & 0xf];
            }
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), *p++);
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter; // a lone surrogate has no UTF-8 form
        *o++ = static_cast<char>(0xE0 | (c >> 12));
        *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    *o++ = '"';
    out.resize(o - out.constData());
}

void appendMember(QByteArray& out, const char* key, QStringView value)
{
    out.append(key);
    appendString(out, value);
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
    out.reserve(160 + 3 * textSize);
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
            out.append(firstEntry ? "{\"aliases\":[" : ",{\"aliases\":[");
            firstEntry = false;
            bool firstAlias = true;
            for (const QString& alias : entry.aliases) {
                if (!firstAlias)
                    out.append(',');
                firstAlias = false;
                appendString(out, alias);
            }
            appendMember(out, "],\"term\":", entry.term);
            out.append('}');
        }
        out.append(']');
    }
    out.append('}');
    return out;
}

namespace {

// Reads one JSON object field by field: a missing key or null is absent, a value of another
// type marks the whole object as unreadable.
class FieldReader
{
public:
    explicit FieldReader(const QJsonObject& object)
        : m_object(object)
    {}

    bool failed() const { return m_failed; }

    std::optional<QString> string(QLatin1String key)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString())
            return fail<QString>();
        return v.toString();
    }

    std::optional<bool> boolean(QLatin1String key)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isBool())
            return fail<bool>();
        return v.toBool();
    }

    // A whole number within the signed 64-bit range; 3.0 counts, 3.5 and 1e19 do not.
    std::optional<qint64> integer(QLatin1String key)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isDouble())
            return fail<qint64>();
        // toInteger answers its default for anything that is not a representable whole
        // number; two different defaults tell that apart from a genuine value.
        const qint64 a = v.toInteger(0);
        const qint64 b = v.toInteger(1);
        if (a != b)
            return fail<qint64>();
        return a;
    }

    std::optional<QJsonArray> array(QLatin1String key)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isArray())
            return fail<QJsonArray>();
        return v.toArray();
    }

private:
    template <typename T> std::optional<T> fail()
    {
        m_failed = true;
        return std::nullopt;
    }

    const QJsonObject& m_object;
    bool m_failed = false;
};

} // namespace

std::optional<StartMessage> StartMessage::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    FieldReader read(object);
    const auto type = read.string(QLatin1String("type"));
    const auto sessionId = read.string(QLatin1String("sessionId"));
    const auto sampleRate = read.integer(QLatin1String("sampleRate"));
    const auto polish = read.string(QLatin1String("polish"));
    const auto token = read.string(QLatin1String("token"));
    const auto mode = read.string(QLatin1String("mode"));
    const auto kind = read.string(QLatin1String("kind"));
    const auto vocab = read.array(QLatin1String("userVocab"));
    const auto lastText = read.string(QLatin1String("lastText"));
    const auto lang = read.string(QLatin1String("lang"));
    if (read.failed() || type != u"start" || !sessionId || !sampleRate || !polish || !mode || !kind)
        return std::nullopt;

    const auto polishMode = fromRaw<PolishMode>(*polish);
    const auto dictationMode = fromRaw<DictationMode>(*mode);
    const auto sessionKind = fromRaw<SessionKind>(*kind);
    if (!polishMode || !dictationMode || !sessionKind)
        return std::nullopt;

    std::optional<DictationLanguage> language;
    if (lang) {
        language = fromRaw<DictationLanguage>(*lang);
        if (!language)
            return std::nullopt;
    }
    std::optional<QList<UserVocabEntry>> entries;
    if (vocab) {
        entries.emplace();
        entries->reserve(vocab->size());
        for (const QJsonValue& item : *vocab) {
            auto entry = UserVocabEntry::fromJson(item);
            if (!entry)
                return std::nullopt;
            entries->append(std::move(*entry));
        }
    }
    return StartMessage(*sessionId, *sampleRate, *polishMode, token, *dictationMode, *sessionKind,
                        std::move(entries), lastText, language);
}

// ---- Client messages -----------------------------------------------------------------

QString ClientMessage::json() const
{
    if (const auto* start = std::get_if<StartMessage>(&value))
        return QString::fromUtf8(start->encoded());
    if (std::holds_alternative<Stop>(value))
        return QStringLiteral("{\"type\":\"stop\"}");
    return QStringLiteral("{\"type\":\"cancel\"}");
}

// ---- Server messages -----------------------------------------------------------------

bool ServerMessage::isTerminal() const
{
    return is<FinalResult>() || is<CommandResult>() || is<Error>();
}

QString ServerMessage::DecodeError::description() const
{
    if (kind == Kind::missingField)
        return QStringLiteral("missing field \"%1\"").arg(field);
    return QStringLiteral("invalid JSON");
}

namespace {

// Every field a gateway frame may carry, read before the frame is mapped.
struct Wire
{
    std::optional<QString> type, text, raw, reason, code, message, action, mode, lang;
    std::optional<bool> polished, on, unlisted;
    std::optional<qint64> sttMs, polishMs, totalMs;
};

std::optional<Wire> readWire(const QJsonObject& object)
{
    FieldReader read(object);
    Wire w;
    w.type = read.string(QLatin1String("type"));
    w.text = read.string(QLatin1String("text"));
    w.raw = read.string(QLatin1String("raw"));
    w.polished = read.boolean(QLatin1String("polished"));
    w.reason = read.string(QLatin1String("reason"));
    w.sttMs = read.integer(QLatin1String("sttMs"));
    w.polishMs = read.integer(QLatin1String("polishMs"));
    w.totalMs = read.integer(QLatin1String("totalMs"));
    w.code = read.string(QLatin1String("code"));
    w.message = read.string(QLatin1String("message"));
    w.action = read.string(QLatin1String("action"));
    w.mode = read.string(QLatin1String("mode"));
    w.on = read.boolean(QLatin1String("on"));
    w.lang = read.string(QLatin1String("lang"));
    w.unlisted = read.boolean(QLatin1String("unlisted"));
    if (read.failed())
        return std::nullopt;
    return w;
}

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
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return DecodeError::invalidJSON();
    const std::optional<Wire> wire = readWire(document.object());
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
        if (!w.text)
            return DecodeError::missingField(QStringLiteral("text"));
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
    return ServerMessage{Unknown{type}};
}

std::variant<ServerMessage, ServerMessage::DecodeError> ServerMessage::decode(const QString& text)
{
    return decode(text.toUtf8());
}
