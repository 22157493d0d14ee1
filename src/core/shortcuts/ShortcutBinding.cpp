/*
 * Supplies the default bindings, converts a binding to and from JSON, and finds the binding that a
 * given key would also fire. Reading is all or nothing: a missing field or a malformed id discards
 * the whole binding.
 */
#include "core/shortcuts/ShortcutBinding.h"

#include "core/common/JsonFields.h"

#include <QJsonObject>

namespace {

// ASCII digits only; QChar's own digit test would also accept digits of other scripts.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QUuid> uuidFromText(const QString& text)
{
    // Settles the length first, so the fixed hyphen positions below exist; the braced form has 38
    // characters and ends here.
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The groups are 8-4-4-4-12 digits long, which puts the hyphens at 8, 13, 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i])) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

QList<ShortcutBinding> ShortcutBinding::defaults()
{
    return {
        {QUuid::createUuid(), Shortcut(ModifierKeys::fn), TriggerMode::hold},
        {QUuid::createUuid(),
         Shortcut(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftCommand}),
         TriggerMode::toggle},
    };
}

ShortcutBinding ShortcutBinding::defaultCommand()
{
    return {QUuid::createUuid(),
            Shortcut(ModifierKeys{ModifierKeys::leftControl, ModifierKeys::leftShift,
                                  ModifierKeys::leftCommand}),
            TriggerMode::hold};
}

std::optional<ShortcutBinding> ShortcutBinding::fromJson(const QJsonValue& json)
{
    JsonFields fields(json);
    const QString id = fields.required<QString>(u"id");
    const auto shortcut = fields.required<Shortcut>(u"shortcut");
    const auto mode = fields.required<TriggerMode>(u"mode");
    const auto uuid = uuidFromText(id);
    if (!fields.ok() || !uuid) {
        return std::nullopt;
    }
    return ShortcutBinding{*uuid, shortcut, mode};
}

QJsonValue ShortcutBinding::toJson() const
{
    // Upper case is for output only: uuidFromText takes either case, so an id read in lower case
    // is written back in upper case.
    return QJsonObject{
        {QLatin1String("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QLatin1String("shortcut"), shortcut.toJson()},
        {QLatin1String("mode"), toRaw(mode)},
    };
}

std::optional<Shortcut> firstClash(const QList<ShortcutBinding>& bindings,
                                   const std::optional<ShortcutBinding>& command, quint16 keyCode,
                                   ModifierKeys modifiers)
{
    QList<ShortcutBinding> inUse = bindings;
    // Appended last, so a clashing dictation binding is reported ahead of the command binding.
    if (command)
        inUse.append(*command);
    const ModifierKeys wanted = modifiers.sideless();
    for (const ShortcutBinding& binding : inUse) {
        const Shortcut& shortcut = binding.shortcut;
        // An empty optional equals no key code, not even 0, which keeps modifier-only shortcuts
        // out of the comparison.
        if (shortcut.keyCode == keyCode && shortcut.modifiers.sideless() == wanted)
            return shortcut;
    }
    return std::nullopt;
}
