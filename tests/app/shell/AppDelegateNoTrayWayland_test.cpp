// services: mutter atspi
// A second start without a tray host in a GNOME Wayland session, where no panel shows tray
// icons without an extension (AppDelegateNoTray.h has the cases).
#include <initializer_list>

namespace {
constexpr std::initializer_list<const char*> noTrayServices = {"mutter", "dbus", "atspi"};
} // namespace

#include "AppDelegateNoTray.h"
