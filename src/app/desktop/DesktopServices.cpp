#include "app/desktop/DesktopServices.h"

#include "app/account/AuthManagerAdapter.h"
#include "app/account/AuthSetup.h"
#include "app/dictation/AudioCapture.h"
#include "app/dictation/AudioCaptureAdapter.h"
#include "app/dictation/AudioDucker.h"
#include "app/dictation/AudioDuckerAdapter.h"
#include "app/dictation/NetworkReachability.h"
#include "app/dictation/RecordingOverlayAdapter.h"
#include "app/history/HistoryController.h"
#include "app/overlay/RecordingOverlay.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
#include "platform/Clock.h"
#include "platform/SharedKeyMonitor.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/AtspiAnnouncer.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/DesktopAppNames.h"
#include "platform/linux/DesktopDisplayOptions.h"
#include "platform/linux/DesktopSessionProbe.h"
#include "platform/linux/HunspellSpellChecker.h"
#include "platform/linux/LinuxSystemPermissions.h"
#include "platform/linux/OwnKeyPosts.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseOutputVolume.h"
#include "platform/linux/QtAudioInput.h"
#include "platform/linux/SecretServiceStore.h"
#include "platform/linux/X11FrontAppMonitor.h"
#include "platform/linux/X11HelperDesk.h"
#include "platform/linux/XConnection.h"
#include "platform/linux/XInputKeyMonitor.h"
#include "platform/linux/XTestKeySender.h"
#include "platform/linux/XdgAutostart.h"

// Every service and adapter, as members in the order they are built.
class DesktopServices::Parts
{
public:
    Parts()
        : m_ducker(m_volume, DefaultsStore::standard())
    {}

    AppServices services()
    {
        return AppServices{.keyMonitor = m_sharedKeys,
                           .clipboard = m_clipboard,
                           .selection = &m_selection,
                           .keys = m_keys,
                           .accessibility = m_accessibility,
                           .frontApp = m_frontApp,
                           .permissions = m_permissions,
                           .announcer = m_announcer,
                           .audio = m_captureAdapter,
                           .overlay = m_overlayAdapter,
                           .history = &m_history,
                           .lastInsertion = &m_history,
                           .ducker = m_duckerAdapter,
                           .network = m_network,
                           .makeAccount = [secrets = m_secrets](bool usesDefaultServer)
                               -> std::unique_ptr<AccountPort> {
                               return std::make_unique<AuthManagerAdapter>(
                                   makeAuthManager(usesDefaultServer, secrets));
                           },
                           .audioDevices = &m_devices,
                           .loginItem = &m_autostart,
                           .historyController = &m_history,
                           .appNames = &m_appNames,
                           .spellChecker = &m_spellChecker,
                           .documents = &m_documents,
                           .session = m_session};
    }

private:
    DesktopSession m_session = probeDesktopSession();
    std::shared_ptr<OwnKeyPosts> m_posts = std::make_shared<OwnKeyPosts>();
    XInputKeyMonitor m_keyMonitor{m_posts};
    // The shortcut monitor and the revert shortcut watch the keyboard over one connection.
    SharedKeyMonitor m_sharedKeys{m_keyMonitor};
    XTestKeySender m_keys{m_posts};
    ClipboardPasteboard m_clipboard{QClipboard::Clipboard};
    ClipboardPasteboard m_selection{QClipboard::Selection};
    // The focus is looked for in the front window's application (a later member, used only
    // once both are built).
    AtSpiAccessibility m_accessibility{[this]() -> std::optional<qint64> {
        const auto front = m_frontApp.frontmostApplication();
        return front ? std::optional<qint64>(front->pid) : std::nullopt;
    }};
    // The project thread's own connection, for the document probe.
    AtSpiAccessibility m_documents;
    HunspellSpellChecker m_spellChecker;
    X11FrontAppMonitor m_frontApp;
    LinuxSystemPermissions m_permissions;
    DesktopAppNames m_appNames;
    AtspiAnnouncer m_announcer;
    PulseAudioDevices m_devices;
    XdgAutostart m_autostart;
    QtAudioInput m_input;
    AudioCapture m_capture{m_devices, m_input};
    AudioCaptureAdapter m_captureAdapter{m_capture};
    MainThreadClock m_clock;
    DesktopDisplayOptions m_display;
    RecordingOverlay m_overlay{m_clock, m_display};
    RecordingOverlayAdapter m_overlayAdapter{m_overlay};
    PulseOutputVolume m_volume;
    AudioDucker m_ducker;
    AudioDuckerAdapter m_duckerAdapter{m_ducker};
    NetworkReachability m_network;
    std::shared_ptr<SecretStore> m_secrets = makeSecretStore();
    // The History pane's capture and the Shortcuts pane's (the delegate takes it from the
    // history controller) take turns through it.
    ShortcutCapture m_shortcutCapture;
    HistoryController m_history{HistoryController::Services{m_frontApp, m_accessibility,
                                                            m_clipboard, m_announcer, m_sharedKeys,
                                                            m_clock, m_shortcutCapture}};
};

DesktopServices::DesktopServices()
    : m_parts(std::make_unique<Parts>())
{}

DesktopServices::~DesktopServices() = default;

AppServices DesktopServices::services()
{
    return m_parts->services();
}

std::optional<QString> DesktopServices::frontAppName()
{
    X11FrontAppMonitor monitor;
    const std::optional<RunningApp> app = monitor.frontmostApplication();
    if (!app)
        return std::nullopt;
    const std::optional<FrontApp> front = FrontApp::from(*app);
    if (!front)
        return std::nullopt;
    return front->name;
}

std::unique_ptr<HelperDesk> DesktopServices::makeHelperDesk()
{
    return std::make_unique<X11HelperDesk>();
}

std::optional<QString> DesktopServices::missingDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return std::nullopt;
    if (x11ServerReachable())
        return std::nullopt;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return localized("app.noDisplay");
    return localized("app.displayUnreachable", display);
}

std::shared_ptr<SecretStore> DesktopServices::makeSecretStore()
{
    return std::make_shared<SecretServiceStore>();
}
