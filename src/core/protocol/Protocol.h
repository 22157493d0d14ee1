#pragma once
// The dictation gateway's wire protocol: what the client sends (the start message, stop and
// cancel) with its exact bytes, and what a gateway text frame decodes into. Plain values
// and pure functions, safe on any thread.
#include "core/protocol/SessionTypes.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

// Sent while polishing is on ("minimal") or off ("off").
enum class PolishMode {
    minimal,
    off,
};
template <>
inline constexpr auto rawTexts<PolishMode> = std::to_array<RawText<PolishMode>>({
    {PolishMode::minimal, "minimal"},
    {PolishMode::off, "off"},
});

enum class DictationLanguage {
    ko, // Korean, the default
    ja, // Japanese
};
template <>
inline constexpr auto rawTexts<DictationLanguage> = std::to_array<RawText<DictationLanguage>>({
    {DictationLanguage::ko, "ko"},
    {DictationLanguage::ja, "ja"},
});
inline constexpr std::array<DictationLanguage, 2> allDictationLanguages =
    rawValues<DictationLanguage>();

// ja when the most preferred language tag begins with "ja" (case-sensitive), else ko. Only
// the first tag counts.
DictationLanguage defaultDictationLanguage(const QStringList& preferredLanguages);

// The first frame of every connection.
struct StartMessage
{
    QString type = QStringLiteral("start"); // always "start"
    QString sessionId;
    qint64 sampleRate = 0;
    PolishMode polish = PolishMode::minimal;
    std::optional<QString> token; // the access token; travels nowhere else
    DictationMode mode = DictationMode::dev;
    SessionKind kind = SessionKind::dictation;
    std::optional<QList<UserVocabEntry>> userVocab;
    std::optional<QString> lastText;
    std::optional<DictationLanguage> lang; // never ko: Korean sends no "lang" key

    // Stores a lang of ko as absent.
    StartMessage(QString sessionId, qint64 sampleRate, PolishMode polish,
                 std::optional<QString> token, DictationMode mode, SessionKind kind,
                 std::optional<QList<UserVocabEntry>> userVocab = std::nullopt,
                 std::optional<QString> lastText = std::nullopt,
                 std::optional<DictationLanguage> lang = std::nullopt);

    bool operator==(const StartMessage&) const = default;

    // The frame's exact bytes: one compact JSON object, keys sorted (also inside vocabulary
    // entries), absent fields left out, "/" and non-ASCII text unescaped; only the
    // quotation mark, the backslash and control characters are escaped.
    QByteArray encoded() const;

    // Reads an encoded start message back: "type" ("start"), "sessionId", "sampleRate",
    // "polish", "mode" and "kind" are required; the others may be missing or null.
    static std::optional<StartMessage> fromJson(const QJsonValue& value);
};

// The client's text frames.
struct ClientMessage
{
    struct Stop
    {
        bool operator==(const Stop&) const = default;
    };
    struct Cancel
    {
        bool operator==(const Cancel&) const = default;
    };

    std::variant<StartMessage, Stop, Cancel> value;

    static ClientMessage start(StartMessage message) { return {std::move(message)}; }
    static ClientMessage stop() { return {Stop{}}; }
    static ClientMessage cancel() { return {Cancel{}}; }

    bool operator==(const ClientMessage&) const = default;

    // The frame's text: the encoded start message, {"type":"stop"} or {"type":"cancel"}.
    QString json() const;
};

// The outcome of a dictation recording.
struct FinalResult
{
    QString text; // the text to insert
    QString raw;  // the raw transcript
    bool polished = false;
    QString reason; // empty when the gateway gives none
    std::optional<qint64> polishMs;
    std::optional<qint64> totalMs;

    // The gateway fell back to the raw transcript instead of a polished text: the reason is
    // exactly "timeout", "error" or "guard".
    bool insertedRaw() const
    {
        return reason == u"timeout" || reason == u"error" || reason == u"guard";
    }

    bool operator==(const FinalResult&) const = default;
};

// The gateway's command vocabulary.
struct CommandAction
{
    struct SetMode
    {
        DictationMode mode;
        bool operator==(const SetMode&) const = default;
    };
    struct SetAutoMode
    {
        bool on;
        bool operator==(const SetAutoMode&) const = default;
    };
    // Replace the last insertion with text; lang is absent or one of "en", "ko", "ja".
    struct ReplaceLast
    {
        QString text;
        std::optional<QString> lang;
        bool operator==(const ReplaceLast&) const = default;
    };
    struct SetPolish
    {
        bool on;
        bool operator==(const SetPolish&) const = default;
    };
    struct RevertLast
    {
        bool operator==(const RevertLast&) const = default;
    };
    struct DeleteLast
    {
        bool operator==(const DeleteLast&) const = default;
    };
    struct PressEnter
    {
        bool operator==(const PressEnter&) const = default;
    };
    struct InsertNewline
    {
        bool operator==(const InsertNewline&) const = default;
    };
    struct UndoEdit
    {
        bool operator==(const UndoEdit&) const = default;
    };
    // The utterance is in CommandResult::raw.
    struct Unknown
    {
        bool operator==(const Unknown&) const = default;
    };

    std::variant<SetMode, SetAutoMode, ReplaceLast, SetPolish, RevertLast, DeleteLast, PressEnter,
                 InsertNewline, UndoEdit, Unknown>
        value = Unknown{};

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template <typename Case> const Case* get() const { return std::get_if<Case>(&value); }

    bool operator==(const CommandAction&) const = default;
};

// The outcome of a command recording.
struct CommandResult
{
    CommandAction action;
    QString raw; // the utterance as transcribed
    std::optional<qint64> totalMs;
    bool unlisted = false; // the gateway's mark on a command outside its list

    bool operator==(const CommandResult&) const = default;
};

// One decoded gateway text frame.
struct ServerMessage
{
    struct Ready
    {
        bool operator==(const Ready&) const = default;
    };
    struct Partial
    {
        QString text;
        bool operator==(const Partial&) const = default;
    };
    struct Transcript
    {
        QString text;
        std::optional<qint64> sttMs;
        bool operator==(const Transcript&) const = default;
    };
    struct Error
    {
        QString code;
        QString message;
        bool operator==(const Error&) const = default;
    };
    struct Unknown
    {
        QString type; // the unrecognised "type" text
        bool operator==(const Unknown&) const = default;
    };

    std::variant<Ready, Partial, Transcript, FinalResult, CommandResult, Error, Unknown> value;

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template <typename Case> const Case* get() const { return std::get_if<Case>(&value); }

    // A final, command or error frame: the result of the recording.
    bool isTerminal() const;

    bool operator==(const ServerMessage&) const = default;

    struct DecodeError
    {
        enum class Kind {
            missingField, // a required key was absent: "type", or "text" of a final frame
            invalidJSON,  // every other failure to read the frame
            tooLarge,     // more than maxFrameBytes of UTF-8: not read at all
        };
        Kind kind = Kind::invalidJSON;
        QString field; // the missing key; empty for invalidJSON

        static DecodeError missingField(QString name) { return {Kind::missingField, name}; }
        static DecodeError invalidJSON() { return {Kind::invalidJSON, {}}; }
        static DecodeError tooLarge() { return {Kind::tooLarge, {}}; }
        QString description() const;
        bool operator==(const DecodeError&) const = default;
    };

    // Far beyond any real frame (a final text of an hour's dictation is some 100 kB).
    static constexpr qsizetype maxFrameBytes = 1024 * 1024;

    // Decodes the text of one gateway text frame. A listed key with a value of another JSON
    // type (null aside, which counts as absent) spoils the whole frame, as does a frame of
    // more than maxFrameBytes.
    static std::variant<ServerMessage, DecodeError> decode(const QString& text);
    static std::variant<ServerMessage, DecodeError> decode(const QByteArray& utf8);
};
