#pragma once
// Whether a dictation shortcut with the Fn key deserves a warning, the name of what the
// desktop does with Fn, and the desktop's keyboard settings.
//
// A Linux desktop keeps no setting for the Fn key: the keyboard's own firmware handles it,
// and most keyboards never report it to the system at all (the few that do send the XF86Fn
// key). So the usage type is never known, every shortcut with Fn warns, and the warning says
// that such a shortcut may never fire.
#include "core/shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>

#include <optional>

class SystemPermissions;

namespace FnKeySetting {

// What the system does with the Fn key: none on Linux, where no such setting exists.
std::optional<int> usageType();

// True when a binding uses Fn and the system gives Fn a function of its own (any usage but 0,
// none included). The usage is read only when some binding uses Fn.
bool warns(const QList<ShortcutBinding>& bindings);

// The localised name of the current usage, for the warnings' formats.
QString describe();

// Opens the keyboard settings of GNOME, KDE Plasma or Xfce; nothing on other desktops.
void openKeyboardSettings(SystemPermissions& system);
// Whether there are keyboard settings to open: the desktop's settings program is installed.
bool canOpenKeyboardSettings(SystemPermissions& system);

} // namespace FnKeySetting
