#pragma once
// One global shortcut: a key with modifiers, or modifier keys alone (a chord).
#include "core/shortcuts/ModifierKeys.h"

#include <QJsonValue>
#include <QString>

#include <optional>

struct Shortcut
{
    std::optional<quint16> keyCode; // none: a modifier-only shortcut
    ModifierKeys modifiers;

    // A key shortcut matches whichever side of a modifier is held, so it keeps side-less
    // modifiers; a modifier-only shortcut keeps the exact sides. Reading JSON keeps what is
    // stored either way.
    Shortcut() = default; // modifier-only, no modifiers
    Shortcut(quint16 keyCode, ModifierKeys modifiers)
        : keyCode(keyCode)
        , modifiers(modifiers.sideless())
    {}
    explicit Shortcut(ModifierKeys modifiers)
        : modifiers(modifiers)
    {}

    bool isModifierOnly() const { return !keyCode.has_value(); }

    // "Ctrl+Alt+Super+Z", "Fn+Super+F1", "Space"; a modifier-only shortcut is its modifiers' label.
    QString label(bool sides) const;

    bool operator==(const Shortcut&) const = default;

    // {"keyCode": 6, "modifiers": 69}; "keyCode" only when there is one.
    static std::optional<Shortcut> fromJson(const QJsonValue& json);
    QJsonValue toJson() const;
};

inline size_t qHash(const Shortcut& shortcut, size_t seed = 0) noexcept
{
    return qHashMulti(seed, shortcut.keyCode.has_value(), shortcut.keyCode.value_or(0),
                      shortcut.modifiers.rawValue);
}
