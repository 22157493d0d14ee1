/*
 * Converts a shortcut to display text and to and from its JSON object. The presence of a key code
 * decides the shape of both: without one, just the modifiers are named or stored.
 */
#include "core/shortcuts/Shortcut.h"

#include "core/common/JsonFields.h"
#include "core/shortcuts/KeyNames.h"

#include <QJsonObject>

QString Shortcut::label(bool sides) const
{
    if (!keyCode) {
        return modifiers.label(sides);
    }
    // A key with modifiers names them without sides, as a chord: "Ctrl+Alt+Super+Z".
    const QString prefix = modifiers.label(false);
    const QString key = KeyNames::name(*keyCode);
    return prefix.isEmpty() ? key : prefix + u'+' + key;
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonValue& json)
{
    JsonFields fields(json);
    const auto modifiers = fields.required<ModifierKeys>(u"modifiers");
    // The range is tested on the 64-bit value, before the narrowing to quint16 below, where 65536
    // would turn into 0.
    const auto keyCode = fields.optional<qint64>(
        u"keyCode", [](const qint64& code) { return code >= 0 && code <= 0xFFFF; });
    if (!fields.ok()) {
        return std::nullopt;
    }
    // Built from the modifiers alone even when a key follows: the constructor taking a key would
    // strip the stored sides.
    Shortcut shortcut(modifiers);
    if (keyCode) {
        shortcut.keyCode = quint16(*keyCode);
    }
    return shortcut;
}

QJsonValue Shortcut::toJson() const
{
    QJsonObject object{{QLatin1String("modifiers"), modifiers.toJson()}};
    if (keyCode) {
        object.insert(QLatin1String("keyCode"), int(*keyCode));
    }
    return object;
}
