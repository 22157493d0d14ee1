#include "app/desktop/DesktopServices.h"

#include "app/account/AuthManagerAdapter.h"
#include "app/account/AuthSetup.h"
#include "core/settings/DefaultsStore.h"

DesktopServices::DesktopServices()
    : ducker(volume, DefaultsStore::standard())
{}

AppServices DesktopServices::services()
{
    return AppServices{
        .keyMonitor = sharedKeys,
        .clipboard = clipboard,
        .selection = &selection,
        .keys = keys,
        .accessibility = accessibility,
        .frontApp = frontApp,
        .permissions = permissions,
        .announcer = announcer,
        .audio = capturePort,
        .overlay = overlayPort,
        .history = &history,
        .ducker = duckerPort,
        .network = network,
        .makeAccount = [secrets = secrets](bool usesDefaultServer) -> std::unique_ptr<AccountPort> {
            return std::make_unique<AuthManagerAdapter>(
                makeAuthManager(usesDefaultServer, secrets));
        }};
}
