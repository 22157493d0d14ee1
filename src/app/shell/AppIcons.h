#pragma once
// The application's own icons, by their theme names: "ombrix" (the application) and the tray's
// "-symbolic" status icons, which tray hosts recolour to their panel's text colour. An install
// puts them under the hicolor theme, where the desktop's tray host finds them by name; the
// program itself also carries them, so a name resolves in the build tree and under any theme.
#include <QIcon>

namespace AppIcons {

// The desktop theme's icon of that name, or ours; its name() is the name, for hosts that look
// icons up themselves.
QIcon icon(const char* name);

// Our icon on every window's title bar and task-list entry and in the About box, and the
// desktop entry ("ombrix") that window managers match windows against. Needs the
// QGuiApplication.
void applyToApplication();

} // namespace AppIcons
