#pragma once
// A configured shortcut with an identity, and how it drives a recording.
#include "core/protocol/SessionTypes.h"
#include "core/shortcuts/Shortcut.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

enum class TriggerMode {
    hold,   // "hold": records while the shortcut is held
    toggle, // "toggle": one press starts, the next press stops
};

template <>
inline constexpr auto rawTexts<TriggerMode> = std::to_array<RawText<TriggerMode>>({
    {TriggerMode::hold, "hold"},
    {TriggerMode::toggle, "toggle"},
});

struct ShortcutBinding
{
    QUuid id;
    Shortcut shortcut;
    TriggerMode mode = TriggerMode::hold;

    bool operator==(const ShortcutBinding&) const = default;

    // The dictation bindings used when none are stored: Fn held, and left Control + left
    // Command toggled. Each call makes new ids.
    static QList<ShortcutBinding> defaults();
    // The command binding used when none is stored: left Control + left Shift + left
    // Command held. A new id on each call.
    static ShortcutBinding defaultCommand();

    // {"id": "<UUID in upper case>", "shortcut": {...}, "mode": "hold"}; every key required.
    static std::optional<ShortcutBinding> fromJson(const QJsonValue& json);
    QJsonValue toJson() const;
};

inline size_t qHash(const ShortcutBinding& binding, size_t seed = 0) noexcept
{
    return qHashMulti(seed, binding.id, binding.shortcut, int(binding.mode));
}

// A UUID in its 36-character hyphenated form, hexadecimal digits in either case; nothing
// else (no braces, no other layout) is a UUID.
std::optional<QUuid> uuidFromText(const QString& text);

// The shortcut among the dictation bindings (in order), then the command binding, that a key
// with side-less `modifiers` would also fire: same key, same modifiers once the binding's own
// are made side-less too (a stored binding may carry right-side bits). Modifier-only
// shortcuts never clash with a key. Nothing when the key is free.
std::optional<Shortcut> firstClash(const QList<ShortcutBinding>& bindings,
                                   const std::optional<ShortcutBinding>& command, quint16 keyCode,
                                   ModifierKeys modifiers);
