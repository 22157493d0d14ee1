#pragma once
// Reads the session this process runs in: its environment, and which compositor owns its
// names on the session bus.
#include "platform/DesktopSession.h"

DesktopSession probeDesktopSession();
