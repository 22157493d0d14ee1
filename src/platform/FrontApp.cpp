/*
 * Reduces a running application to identifier and name, dropping this process and unidentified
 * ones.
 */
#include "platform/FrontApp.h"

std::optional<FrontApp> FrontApp::from(const RunningApp& app, qint64 ownPid)
{
    if (app.bundleID.isEmpty() || app.pid == ownPid)
        return std::nullopt;
    return FrontApp{app.bundleID, app.name.isEmpty() ? app.bundleID : app.name};
}
