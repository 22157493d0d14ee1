#include "app/desktop/DesktopServices.h"

#include "app/desktop/ServiceChoice.h"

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
#include "platform/RemoteKeyboard.h"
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

namespace {

// One factory per interface, each building what the session's choice names. A Wayland road
// whose class has not landed yet builds today's X11 class, so every slot is served: the
// Wayland class goes in at its `case`.

std::unique_ptr<KeyMonitor> makeKeyMonitor(ServiceChoice::Keys road,
                                           std::shared_ptr<OwnKeyPosts> posts)
{
    switch (road) {
    case ServiceChoice::Keys::portalShortcuts:
        // PortalShortcutKeyMonitor goes here.
    case ServiceChoice::Keys::xinput:
        break;
    }
    return std::make_unique<XInputKeyMonitor>(std::move(posts));
}

// The keyboard a Wayland compositor lends for typing, held for the whole run; none on X11.
std::unique_ptr<RemoteKeyboard> makeRemoteKeyboard(ServiceChoice::Typing road)
{
    switch (road) {
    case ServiceChoice::Typing::portalKeyboard:
        // PortalRemoteKeyboard goes here.
    case ServiceChoice::Typing::xtest:
        break;
    }
    return nullptr;
}

std::unique_ptr<KeySender> makeKeySender(ServiceChoice::Typing road,
                                         std::shared_ptr<OwnKeyPosts> posts,
                                         RemoteKeyboard* keyboard)
{
    switch (road) {
    case ServiceChoice::Typing::portalKeyboard:
        // PortalKeySender on `*keyboard` goes here.
    case ServiceChoice::Typing::xtest:
        break;
    }
    Q_UNUSED(keyboard);
    return std::make_unique<XTestKeySender>(std::move(posts));
}

// The clipboard (`QClipboard::Clipboard`) or the primary selection, for terminals.
std::unique_ptr<Pasteboard> makePasteboard(ServiceChoice::Clipboard road, QClipboard::Mode mode)
{
    switch (road) {
    case ServiceChoice::Clipboard::dataControl:
        // DataControlPasteboard for `mode` goes here.
    case ServiceChoice::Clipboard::mutter:
        // MutterClipboardPasteboard goes here (the clipboard; say what serves the selection).
    case ServiceChoice::Clipboard::qt:
        break;
    }
    return std::make_unique<ClipboardPasteboard>(mode);
}

std::unique_ptr<FrontAppMonitor> makeFrontAppMonitor(ServiceChoice::FrontApp road)
{
    switch (road) {
    case ServiceChoice::FrontApp::kwinScript:
        // KWinFrontAppMonitor goes here, with the AT-SPI monitor as its fallback.
    case ServiceChoice::FrontApp::atspi:
        // AtSpiFrontAppMonitor goes here.
    case ServiceChoice::FrontApp::ewmh:
        break;
    }
    return std::make_unique<X11FrontAppMonitor>();
}

std::unique_ptr<HelperDesk> makeDesk(ServiceChoice::HelperDesk road)
{
    switch (road) {
    case ServiceChoice::HelperDesk::kwin:
        // KWinHelperDesk goes here, on a keyboard of its own (makeRemoteKeyboard).
    case ServiceChoice::HelperDesk::x11:
        break;
    }
    return std::make_unique<X11HelperDesk>();
}

} // namespace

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
                           .clipboard = *m_clipboard,
                           .selection = m_selection.get(),
                           .keys = *m_keys,
                           .accessibility = m_accessibility,
                           .frontApp = *m_frontApp,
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
    ServiceChoice m_choice = ServiceChoice::forSession(m_session);
    // The keys we post, so the X11 key monitor does not take them for the user's.
    std::shared_ptr<OwnKeyPosts> m_posts = std::make_shared<OwnKeyPosts>();
    std::unique_ptr<KeyMonitor> m_keyMonitor = makeKeyMonitor(m_choice.keys, m_posts);
    // The shortcut monitor and the revert shortcut watch the keyboard over one connection.
    SharedKeyMonitor m_sharedKeys{*m_keyMonitor};
    std::unique_ptr<RemoteKeyboard> m_remoteKeyboard = makeRemoteKeyboard(m_choice.typing);
    std::unique_ptr<KeySender> m_keys =
        makeKeySender(m_choice.typing, m_posts, m_remoteKeyboard.get());
    std::unique_ptr<Pasteboard> m_clipboard =
        makePasteboard(m_choice.clipboard, QClipboard::Clipboard);
    std::unique_ptr<Pasteboard> m_selection =
        makePasteboard(m_choice.clipboard, QClipboard::Selection);
    std::unique_ptr<FrontAppMonitor> m_frontApp = makeFrontAppMonitor(m_choice.frontApp);
    // The focus is looked for in the front window's application.
    AtSpiAccessibility m_accessibility{[this]() -> std::optional<qint64> {
        const auto front = m_frontApp->frontmostApplication();
        return front ? std::optional<qint64>(front->pid) : std::nullopt;
    }};
    // The project thread's own connection, for the document probe.
    AtSpiAccessibility m_documents;
    HunspellSpellChecker m_spellChecker;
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
    // The pill's window policy follows `m_choice.overlay` (the KWin script's, or Qt's flags).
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
    HistoryController m_history{HistoryController::Services{*m_frontApp, m_accessibility,
                                                            *m_clipboard, m_announcer, m_sharedKeys,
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
    const std::unique_ptr<FrontAppMonitor> monitor =
        makeFrontAppMonitor(ServiceChoice::forSession(probeDesktopSession()).frontApp);
    const std::optional<RunningApp> app = monitor->frontmostApplication();
    if (!app)
        return std::nullopt;
    const std::optional<FrontApp> front = FrontApp::from(*app);
    if (!front)
        return std::nullopt;
    return front->name;
}

std::unique_ptr<HelperDesk> DesktopServices::makeHelperDesk()
{
    return makeDesk(ServiceChoice::forSession(probeDesktopSession()).helperDesk);
}

std::optional<QString> DesktopServices::missingDisplay()
{
    // Another platform chosen by hand (offscreen, a VNC server) is the user's to answer for.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
        return std::nullopt;
    if (sessionFromEnvironment().isWayland()) {
        if (waylandServerReachable())
            return std::nullopt;
        return localized("app.waylandUnreachable", qEnvironmentVariable("WAYLAND_DISPLAY"));
    }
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
