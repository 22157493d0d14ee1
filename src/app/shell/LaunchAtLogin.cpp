#include "app/shell/LaunchAtLogin.h"

#include <QtGlobal>

namespace LaunchAtLogin {

bool set(LoginItem& item, bool enabled)
{
    if (const auto error = item.setRegistered(enabled)) {
        // Outside the application's log categories, as a system log line of its own.
        qWarning("Parlora: 로그인 항목 변경 실패: %s", qUtf8Printable(*error));
        return false;
    }
    return true;
}

} // namespace LaunchAtLogin
