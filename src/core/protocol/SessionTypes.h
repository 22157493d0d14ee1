#pragma once
// The small values every start message carries: the writing mode of a recording, its
// kind, and one vocabulary term with its spoken aliases.
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

// Raw-text tables of the enumerations that travel on the wire or sit in the settings.
// Comparisons are exact and case-sensitive; an unknown text gives no value.
template <typename E> std::optional<E> fromRaw(QStringView raw);

// The writing mode of a recording.
enum class DictationMode {
    dev,   // "dev": terminals, editors and coding tools
    daily, // "daily": everything else
};
// In the order of the status menu's mode items and the Modes pane.
inline constexpr std::array<DictationMode, 2> allDictationModes{DictationMode::dev,
                                                                DictationMode::daily};
QString toRaw(DictationMode mode);
template <> std::optional<DictationMode> fromRaw<DictationMode>(QStringView raw);

// What the recognised speech of a recording is for.
enum class SessionKind {
    dictation, // "dictation": the text is inserted
    command,   // "command": the speech is a command about the last insertion, mode or polish
};
QString toRaw(SessionKind kind);
template <> std::optional<SessionKind> fromRaw<SessionKind>(QStringView raw);

// A JSON string holding exactly a raw text; anything else gives no value.
template <typename E> std::optional<E> fromJsonRaw(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRaw<E>(value.toString());
}

// One vocabulary term as it should be written, with its spoken forms in the user's order.
struct UserVocabEntry
{
    QString term;
    QStringList aliases;

    bool operator==(const UserVocabEntry&) const = default;

    // Both "term" and "aliases" are required; absent when either is missing or mistyped.
    static std::optional<UserVocabEntry> fromJson(const QJsonValue& value);
    // Always writes both keys, also an empty alias list.
    QJsonValue toJson() const;
};

size_t qHash(const UserVocabEntry& entry, size_t seed = 0) noexcept;

template <> struct std::hash<UserVocabEntry>
{
    size_t operator()(const UserVocabEntry& entry) const noexcept { return qHash(entry); }
};
