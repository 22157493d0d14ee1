#pragma once
// The tray icon's look for the dictation status: a picture drawn at run time, so it needs no
// image plugin and stays sharp at every size, and the tool tip that says it in words.
#include "app/dictation/DictationFlow.h"

class QSystemTrayIcon;

namespace StatusIcon {

// An idle status that needs the user's attention (a sign-in, a permission) has a look of its
// own; the other statuses ignore `needsAttention`.
void show(QSystemTrayIcon& tray, DictationFlow::Status::Kind status, bool needsAttention);

} // namespace StatusIcon
