#include "core/shortcuts/Shortcut.h"

#include "core/common/JsonFields.h"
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
    JsonFields fields(json);
    const auto modifiers = fields.required<ModifierKeys>(u"modifiers");
    const auto keyCode = fields.optional<qint64>(
        u"keyCode", [](const qint64& code) { return code >= 0 && code <= 0xFFFF; });
    if (!fields.ok()) {
        return std::nullopt;
    }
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
