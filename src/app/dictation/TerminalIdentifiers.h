#pragma once
// Applications that are terminals: they paste the primary selection on Shift+Insert and take
// Control+V as a control character. Known by the desktop-entry id (or the window class when
// there is none), compared without regard to case.
#include <QString>

namespace TerminalIdentifiers {

bool contains(const QString& identifier);

} // namespace TerminalIdentifiers
