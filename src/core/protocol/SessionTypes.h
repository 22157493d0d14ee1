#pragma once
// The small values every start message carries: the writing mode of a recording, its
// kind, and one vocabulary term with its spoken aliases.
#include "core/common/RawText.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

// The writing mode of a recording.
enum class DictationMode {
    dev,   // "dev": terminals, editors and coding tools
    daily, // "daily": everything else
};
template <>
inline constexpr auto rawTexts<DictationMode> = std::to_array<RawText<DictationMode>>({
    {DictationMode::dev, "dev"},
    {DictationMode::daily, "daily"},
});
// In the order of the status menu's mode items and the Modes pane.
inline constexpr std::array<DictationMode, 2> allDictationModes = rawValues<DictationMode>();

// What the recognised speech of a recording is for.
enum class SessionKind {
    dictation, // "dictation": the text is inserted
    command,   // "command": the speech is a command about the last insertion, mode or polish
};
template <>
inline constexpr auto rawTexts<SessionKind> = std::to_array<RawText<SessionKind>>({
    {SessionKind::dictation, "dictation"},
    {SessionKind::command, "command"},
});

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
