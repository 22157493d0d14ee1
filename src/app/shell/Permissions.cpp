#include "app/shell/Permissions.h"

#include "core/common/Log.h"

Permissions::Permissions(SystemPermissions& system, Accessibility& accessibility)
    : m_system(system)
    , m_accessibility(accessibility)
{}

void Permissions::requestMicrophone(QObject* context, std::function<void(bool)> completion)
{
    // A Linux desktop has nobody to ask: the answer is the current state, delivered as a
    // system's answer would be, later and on the caller's thread.
    const bool granted = m_system.microphoneAuthorized();
    QMetaObject::invokeMethod(
        context, [completion = std::move(completion), granted] { completion(granted); },
        Qt::QueuedConnection);
}

bool Permissions::switchAccessibilityOn()
{
    m_triedAccessibility = true;
    if (!m_accessibility.enable(QDeadlineTimer(Accessibility::switchTimeoutMs))) {
        qCWarning(logApp) << "접근성을 켜지 못했습니다";
        return false;
    }
    qCInfo(logApp) << "접근성을 켰습니다";
    return m_accessibility.isTrusted(Accessibility::callDeadline());
}

void Permissions::openSettings(Pane pane)
{
    if (!m_system.openPane(pane))
        qCInfo(logApp) << "이 데스크톱에는 해당 설정 화면이 없습니다:" << int(pane);
}
