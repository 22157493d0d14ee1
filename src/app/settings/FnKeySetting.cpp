/*
 * Answers the Fn key questions with fixed values and passes the keyboard settings requests on to
 * SystemPermissions.
 */
#include "app/settings/FnKeySetting.h"

#include "app/shell/StringsBundle.h"
#include "platform/SystemPermissions.h"

namespace FnKeySetting {

std::optional<int> usageType()
{
    return std::nullopt;
}

bool warns(const QList<ShortcutBinding>& bindings)
{
    for (const ShortcutBinding& binding : bindings) {
        // An empty optional compares unequal to 0, so the first binding with Fn gives true; a list
        // without one, or an empty list, gives false.
        if (binding.shortcut.modifiers.contains(ModifierKeys::fn))
            return usageType() != 0;
    }
    return false;
}

QString describe()
{
    // The one usage a Linux desktop can have: none known, the keyboard's own.
    return localized("fn.systemDefault");
}

bool canOpenKeyboardSettings(SystemPermissions& system)
{
    return system.canOpenPane(SystemPermissions::Pane::keyboard);
}

void openKeyboardSettings(SystemPermissions& system)
{
    system.openPane(SystemPermissions::Pane::keyboard);
}

} // namespace FnKeySetting
