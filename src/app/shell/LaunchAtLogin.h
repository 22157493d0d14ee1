#pragma once
// Registering the application to start at login, for the General pane and onboarding.
#include "platform/LoginItem.h"

namespace LaunchAtLogin {

// Registers (true) or unregisters (false); answers whether it worked. A failure is logged.
bool set(LoginItem& item, bool enabled);

} // namespace LaunchAtLogin
