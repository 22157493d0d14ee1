// services: wm x11 dbus atspi
// A second start without a tray host, on an X11 desktop (AppDelegateNoTray.h has the cases).
#include <initializer_list>

namespace {
constexpr std::initializer_list<const char*> noTrayServices = {"wm", "x11", "dbus", "atspi"};
} // namespace

#include "AppDelegateNoTray.h"
