/*
 * Passes each request straight to GIO, xdg-open or Qt and keeps no state; launch() also logs a
 * failure before returning its text, where an empty optional means that no failure was reported.
 */
#include "platform/linux/SessionHelperDesk.h"

#include "core/common/Log.h"
#include "platform/linux/GioApplications.h"
#include "platform/linux/XdgOpen.h"

#include <QSysInfo>

QList<InstalledApp> SessionHelperDesk::installedApplications()
{
    return GioApplications::installed();
}

std::optional<QString> SessionHelperDesk::launch(const InstalledApp& app)
{
    std::optional<QString> failure = GioApplications::launch(app.id);
    if (failure)
        qCWarning(logApp) << "앱을 열지 못했습니다:" << app.id << *failure;
    return failure;
}

bool SessionHelperDesk::openLink(const QUrl& link)
{
    return XdgOpen::open(link);
}

QString SessionHelperDesk::hostName()
{
    return QSysInfo::machineHostName();
}
