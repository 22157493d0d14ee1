#pragma once
// Shortcuts written as the desktop's accelerator strings ("<Super><Alt>d"), the form GNOME's
// custom keybindings take. Such a keybinding is a key with side-less modifiers, fired on the
// press only: modifier-only chords, Fn and keys without a keysym name here have no form.
#include "core/shortcuts/Shortcut.h"

#include <QString>

#include <optional>

namespace Accelerator {

// "<Control><Alt><Shift><Super>key" (modifiers in that order, the key's keysym name); none
// for a modifier-only shortcut, one holding Fn, one without Control, Alt or Super (a bare key
// or Shift alone would take the key from every application), or a key without a name here.
std::optional<QString> fromShortcut(const Shortcut& shortcut);

// The shortcut an accelerator string stands for; none for what fromShortcut would not write
// (an unknown modifier or key, no key). Modifier names are matched without case, as GTK does
// ("<Ctrl>", "<Primary>" and "<Control>" alike), and a letter key in either case.
std::optional<Shortcut> toShortcut(const QString& accelerator);

} // namespace Accelerator
