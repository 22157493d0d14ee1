#pragma once
// The tray icon's look for the dictation status: our symbolic icon of the status by name (tray
// hosts recolour it for their panel), or a picture drawn at run time where the name cannot be
// resolved, and the tool tip that says it in words.
#include "app/dictation/DictationFlow.h"

class QSystemTrayIcon;

namespace StatusIcon {

// An idle status that needs the user's attention (a sign-in, a permission) has a look of its
// own; the other statuses ignore `needsAttention`.
void show(QSystemTrayIcon& tray, DictationFlow::Status::Kind status, bool needsAttention);

} // namespace StatusIcon
