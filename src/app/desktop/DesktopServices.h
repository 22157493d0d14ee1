#pragma once
// The desktop's real services for the running application, built in dependency order and
// handed to the delegate as its AppServices. Shared by the process entry and the end-to-end
// test, so both run the same application. The one place that builds the Linux
// implementations: they stay behind this header, which shows only their interfaces.
#include "app/shell/AppDelegate.h"
#include "platform/HelperDesk.h"
#include "platform/SecretStore.h"

#include <QString>

#include <memory>
#include <optional>

class DesktopServices
{
public:
    DesktopServices();
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    AppServices services();

    // The keyring that holds the sign-in, for a mode that builds its own token manager.
    static std::shared_ptr<SecretStore> makeSecretStore();
    // The name of the application in front now, asked as the session's kind asks it; none
    // without a desktop to ask. Needs a QCoreApplication, as the next does.
    static std::optional<QString> frontAppName();
    // The desktop as the agent's helper CLI sees it, the session's kind's.
    static std::unique_ptr<HelperDesk> makeHelperDesk();
    // Why the tray application cannot show itself: none when the display it needs answers
    // (the compositor of a Wayland session, else an X server; nothing is asked for another Qt
    // platform chosen with QT_QPA_PLATFORM), else the one line that says what is missing.
    static std::optional<QString> missingDisplay();

private:
    class Parts;
    std::unique_ptr<Parts> m_parts;
};
