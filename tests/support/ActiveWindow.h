#pragma once
// The window manager's part, for a desktop that runs none (Xvfb): makes a top-level window
// of a process the active one (_NET_ACTIVE_WINDOW on the root window), as a window manager
// does when the user clicks it.
#include <QtGlobal>

namespace ActiveWindow {

// False without an X display or without a top-level window of that process (with its
// _NET_WM_PID and WM_CLASS).
bool activateWindowOf(qint64 pid);
// The same, and gives the window the input focus, which a window manager does on the click;
// false while the window is not shown yet.
bool focusWindowOf(qint64 pid);

} // namespace ActiveWindow
