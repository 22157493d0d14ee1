#pragma once
// Hands a link to the desktop's handler of its scheme through xdg-open, in a session of its
// own, so the handler outlives the agent that asked. Works in every session kind.
#include <QUrl>

namespace XdgOpen {

// False when nothing took the link.
bool open(const QUrl& link);

} // namespace XdgOpen
