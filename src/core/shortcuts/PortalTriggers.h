#pragma once
// How a shortcut is written for a desktop's global-shortcut service that takes trigger texts:
// modifier words ("CTRL", "ALT", "SHIFT", "LOGO") and an XKB keysym name, joined by "+",
// as in "CTRL+ALT+LOGO+Z". The key is named as the US layout labels its place, the layout the
// core's key codes are laid out by.
//
// A modifier-only chord has no key of its own: a trigger of modifier words alone binds but
// never fires. The service fires on the chord's last key pressed, so the chord is written once
// per member, each time with that member's own keysym as the key ("CTRL+LOGO+Super_L" for left
// Control then left Command, "CTRL+LOGO+Control_L" for the other order).
#include "core/shortcuts/Shortcut.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace PortalTriggers {

// The XKB keysym name of a core key code; none for a key the trigger texts cannot name (the
// Japanese input keys, the media keys, Caps Lock, a code outside the table).
std::optional<QString> keysymName(quint16 keyCode);

// Every trigger that together fires on the shortcut, in a fixed order; empty when it cannot be
// written: it uses Fn, its key has no keysym name, or it is a chord of no modifiers.
QStringList triggers(const Shortcut& shortcut);

} // namespace PortalTriggers
