#include "core/shortcuts/Shortcut.h"

#include "core/common/JsonInteger.h"
#include "core/shortcuts/KeyNames.h"

#include <QJsonObject>

QString Shortcut::label(bool sides) const
{
    if (!keyCode) {
        return modifiers.label(sides);
    }
    const bool fn = modifiers.contains(ModifierKeys::fn);
    QString prefix = (modifiers - ModifierKeys::fn).label(false);
    if (fn) {
        prefix = prefix.isEmpty() ? QStringLiteral("Fn") : QStringLiteral("Fn+") + prefix;
    }
    const QString key = KeyNames::name(*keyCode);
    if (prefix.isEmpty()) {
        return key;
    }
    return prefix + (fn ? QStringLiteral("+") : QString()) + key;
}

std::optional<Shortcut> Shortcut::fromJson(const QJsonValue& json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    const auto modifiers = ModifierKeys::fromJson(object.value(QLatin1String("modifiers")));
    if (!modifiers) {
        return std::nullopt;
    }
    Shortcut shortcut(*modifiers);
    const QJsonValue key = object.value(QLatin1String("keyCode"));
    if (!key.isUndefined() && !key.isNull()) {
        const auto code = jsonInteger(key);
        if (!code || *code < 0 || *code > 0xFFFF) {
            return std::nullopt;
        }
        shortcut.keyCode = quint16(*code);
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
