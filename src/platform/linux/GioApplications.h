#pragma once
// The installed applications as GIO reads their desktop entries (the XDG data folders, the
// user's language), and launching one as a menu click does: GIO expands the Exec field codes
// and starts the program itself, without a shell, in a session of its own.
#include "platform/HelperDesk.h"

#include <optional>

namespace GioApplications {

// The entries GIO would show in a menu (not NoDisplay, Hidden or limited to another desktop),
// ordered by id.
QList<InstalledApp> installed();

// None when the program started; else GIO's reason.
std::optional<QString> launch(const QString& id);

} // namespace GioApplications
