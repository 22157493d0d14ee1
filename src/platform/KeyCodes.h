#pragma once
// The one table between X11 key codes and the core's key codes (macOS virtual key codes, by
// physical position on an ANSI keyboard), and the keysyms that count as modifier keys.
// Stored shortcuts keep the core's codes, so they stay portable.
#include "core/shortcuts/ModifierKeys.h"

#include <QtGlobal>

#include <optional>

namespace KeyCodes {

// X key codes are evdev codes + 8 (the evdev and libinput drivers).
constexpr quint8 evdevOffset = 8;

// Core key code of an X key code; none for a key that has no place on the core's keyboard.
std::optional<quint16> macFromX(quint32 xKeyCode);

// X key code of a core key code; none for a code the table does not know.
std::optional<quint8> xFromMac(quint16 macKeyCode);

// The modifier member a keysym stands for: Control_L/R, Alt_L, Alt_R and ISO_Level3_Shift,
// Shift_L/R, Super_L/R and the Fn key. Empty for every other keysym.
ModifierKeys modifierForKeysym(quint32 keysym);

} // namespace KeyCodes
