/*
 * Probes the desktop session, turns its kind into a ServiceChoice and builds the matching
 * implementation of each interface. Parts holds the results as members whose declaration order is
 * the build order, so a member may use those above it and is destroyed before them. services()
 * then hands out access to those members without giving up ownership. The static functions work
 * without a Parts: they probe the session themselves and build just what their one question needs.
 */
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
#include "platform/linux/AtSpiFrontAppMonitor.h"
#include "platform/linux/AtSpiUserActivity.h"
#include "platform/linux/AtspiAnnouncer.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/DataControlPasteboard.h"
#include "platform/linux/DesktopAppNames.h"
#include "platform/linux/DesktopDisplayOptions.h"
#include "platform/linux/DesktopSessionProbe.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/GnomeKeybindings.h"
#include "platform/linux/HunspellSpellChecker.h"
#include "platform/linux/KWinFrontAppMonitor.h"
#include "platform/linux/KWinHelperDesk.h"
#include "platform/linux/KWinOverlayWindowPolicy.h"
#include "platform/linux/LinuxSystemPermissions.h"
#include "platform/linux/MutterClipboardPasteboard.h"
#include "platform/linux/OwnKeyPosts.h"
#include "platform/linux/PortalKeySender.h"
#include "platform/linux/PortalRemoteKeyboard.h"
#include "platform/linux/PortalShortcutKeyMonitor.h"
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

// One factory per interface, each building what the session's choice names.

std::unique_ptr<KeyMonitor> makeKeyMonitor(ServiceChoice::Keys road,
                                           std::shared_ptr<OwnKeyPosts> posts)
{
    // The X11 case breaks to the return below the switch, which also serves as the fallback. There
    // is no default case, so a compiler with switch warnings on points out a road added to the
    // enum but not handled here.
    switch (road) {
    case ServiceChoice::Keys::portalShortcuts:
        return std::make_unique<PortalShortcutKeyMonitor>(QDBusConnection::sessionBus());
    case ServiceChoice::Keys::xinput:
        break;
    }
    return std::make_unique<XInputKeyMonitor>(std::move(posts));
}

// The keyboard a Wayland compositor lends for typing, held for the whole run; none on X11.
std::unique_ptr<RemoteKeyboard> makeRemoteKeyboard(ServiceChoice::Typing road,
                                                   DesktopSession::Kind session)
{
    // Must follow the same road as makeKeySender(), which relies on a keyboard being there exactly
    // when the portal is chosen.
    switch (road) {
    case ServiceChoice::Typing::portalKeyboard:
        return std::make_unique<PortalRemoteKeyboard>(session, QDBusConnection::sessionBus());
    case ServiceChoice::Typing::xtest:
        break;
    }
    return nullptr;
}

std::unique_ptr<KeySender> makeKeySender(ServiceChoice::Typing road,
                                         std::shared_ptr<OwnKeyPosts> posts,
                                         RemoteKeyboard* keyboard)
{
    // The portal sender borrows the keyboard, so the keyboard has to outlive it. The X11 sender
    // ignores that argument and takes the record of posted keys instead, the same object the X11
    // key monitor holds.
    switch (road) {
    case ServiceChoice::Typing::portalKeyboard:
        return std::make_unique<PortalKeySender>(keyboard);
    case ServiceChoice::Typing::xtest:
        break;
    }
    return std::make_unique<XTestKeySender>(std::move(posts));
}

// The clipboard (`QClipboard::Clipboard`) or the primary selection, for terminals; none
// where the session has no selection to reach without the focus.
std::unique_ptr<Pasteboard> makePasteboard(ServiceChoice::Clipboard road, QClipboard::Mode mode)
{
    const bool primary = mode == QClipboard::Selection;
    // A road that turns out not to work breaks out to Qt's clipboard at the end. The one null
    // result is the primary selection on the mutter road; a request for the clipboard proper
    // yields an object on every path.
    switch (road) {
    case ServiceChoice::Clipboard::dataControl: {
        auto pasteboard = std::make_unique<DataControlPasteboard>(
            primary ? DataControlPasteboard::Selection::primary
                    : DataControlPasteboard::Selection::clipboard);
        // Whether the compositor offers the protocol is asked of the built object, so it is made
        // first and dropped again when the answer is no.
        if (pasteboard->available())
            return pasteboard;
        break;
    }
    case ServiceChoice::Clipboard::mutter: {
        // mutter's session owns the clipboard only; terminals paste it with Ctrl+Shift+V.
        if (primary)
            return nullptr;
        // Two hurdles: the session bus must point to mutter's road, and the pasteboard made for it
        // must then be ready. Failing either one ends at Qt's clipboard.
        if (MutterClipboardPasteboard::road(QDBusConnection::sessionBus()) ==
            MutterClipboardPasteboard::Road::mutter) {
            auto pasteboard = std::make_unique<MutterClipboardPasteboard>();
            if (pasteboard->isReady())
                return pasteboard;
        }
        break;
    }
    case ServiceChoice::Clipboard::qt:
        break;
    }
    return std::make_unique<ClipboardPasteboard>(mode);
}

std::unique_ptr<FrontAppMonitor> makeFrontAppMonitor(ServiceChoice::FrontApp road)
{
    switch (road) {
    case ServiceChoice::FrontApp::kwinScript: {
        auto monitor = std::make_unique<KWinFrontAppMonitor>();
        // The choice was made from the session's kind alone; whether the script really connected
        // is known only once the monitor exists.
        if (monitor->isConnected())
            return monitor;
        // KWin refused our script: the accessibility bus still names the front application.
        return std::make_unique<AtSpiFrontAppMonitor>();
    }
    case ServiceChoice::FrontApp::atspi:
        return std::make_unique<AtSpiFrontAppMonitor>();
    case ServiceChoice::FrontApp::ewmh:
        break;
    }
    return std::make_unique<X11FrontAppMonitor>();
}

// Unlike the key sender, the KWin desk owns its portal keyboard, so a desk can be built without
// the running application's services.
std::unique_ptr<HelperDesk> makeDesk(ServiceChoice::HelperDesk road, DesktopSession::Kind session)
{
    switch (road) {
    case ServiceChoice::HelperDesk::kwin:
        return std::make_unique<KWinHelperDesk>(
            std::make_unique<PortalRemoteKeyboard>(session, QDBusConnection::sessionBus()));
    case ServiceChoice::HelperDesk::x11:
        break;
    }
    return std::make_unique<X11HelperDesk>();
}

// Null is a normal result here: the Parts constructor then leaves the overlay without a window
// policy.
std::unique_ptr<KWinOverlayWindowPolicy> makeOverlayPolicy(ServiceChoice::Overlay road)
{
    if (road == ServiceChoice::Overlay::kwinScript)
        return std::make_unique<KWinOverlayWindowPolicy>(QDBusConnection::sessionBus());
    return nullptr; // the overlay's own Qt window flags
}

// Goes by the session and not by the chosen key road. A GNOME Wayland session without the
// shortcuts portal has Keys::xinput, yet still needs this watcher because it is a Wayland session.
std::unique_ptr<AtSpiUserActivity> makeUserActivity(const DesktopSession& session)
{
    // On X11 the key monitor sees every key; elsewhere the accessibility bus tells.
    if (session.isWayland())
        return std::make_unique<AtSpiUserActivity>();
    return nullptr;
}

} // namespace

// Every service and adapter, as members in the order they are built.
class DesktopServices::Parts
{
public:
    // The body runs when every member is built, so it may link members to each other. m_ducker is
    // set up in its declared place, after m_volume, wherever it stands in this list.
    Parts()
        : m_ducker(m_volume, DefaultsStore::standard())
    {
        // The overlay gets a bare pointer; m_overlayPolicy keeps ownership and is declared above
        // the overlay so that it is destroyed later.
        if (m_overlayPolicy)
            m_overlay.setWindowPolicy(m_overlayPolicy.get());
        // The portal's presence is read once, here, and the lambda repeats that answer. With any
        // other key road no such answer is installed.
        if (m_choice.keys == ServiceChoice::Keys::portalShortcuts)
            m_permissions.setInputMonitoring(
                [portal = m_session.hasGlobalShortcutsPortal()] { return portal; });
    }

    AppServices services()
    {
        // The pointers point into this object, so they are valid only as long as it lives.
        // selection, keyboard and userActivity may be null, depending on the session: on X11 the
        // last two are, and on the mutter road selection is. m_history fills three roles: history,
        // last insertion and history controller.
        return AppServices{.keyMonitor = m_sharedKeys,
                           .clipboard = *m_clipboard,
                           .selection = m_selection.get(),
                           .keys = *m_keys,
                           .keyboard = m_remoteKeyboard.get(),
                           .accessibility = m_accessibility,
                           .frontApp = *m_frontApp,
                           .permissions = m_permissions,
                           .announcer = m_announcer,
                           .audio = m_captureAdapter,
                           .overlay = m_overlayAdapter,
                           .history = &m_history,
                           .lastInsertion = &m_history,
                           .userActivity = m_userActivity.get(),
                           .ducker = m_duckerAdapter,
                           .network = m_network,
                           .makeAccount = [secrets = m_secrets](bool usesDefaultServer)
                               -> std::unique_ptr<AccountPort> {
                               // Runs when the factory is called, not when services() is. The
                               // captured shared pointer keeps the secret store alive for as long
                               // as the factory exists, and accounts made by it use the same
                               // store.
                               return std::make_unique<AuthManagerAdapter>(
                                   makeAuthManager(usesDefaultServer, secrets));
                           },
                           .audioDevices = &m_devices,
                           .loginItem = &m_autostart,
                           .historyController = &m_history,
                           .appNames = &m_appNames,
                           .spellChecker = &m_spellChecker,
                           .documents = &m_documents,
                           .session = m_session,
                           .notifications = &m_notifications,
                           .keybindings = &m_keybindings};
    }

private:
    // The session and the choice come first because the initialisers below read them. Moving a
    // member above something it uses would make it read an object that is not built yet.
    DesktopSession m_session = probeDesktopSession();
    ServiceChoice m_choice = ServiceChoice::forSession(m_session);
    // The keys we post, so the X11 key monitor does not take them for the user's.
    std::shared_ptr<OwnKeyPosts> m_posts = std::make_shared<OwnKeyPosts>();
    std::unique_ptr<KeyMonitor> m_keyMonitor = makeKeyMonitor(m_choice.keys, m_posts);
    // The shortcut monitor and the revert shortcut watch the keyboard over one connection.
    SharedKeyMonitor m_sharedKeys{*m_keyMonitor};
    // Declared before m_keys, which may hold its bare pointer; destruction runs in reverse, so the
    // sender goes first.
    std::unique_ptr<RemoteKeyboard> m_remoteKeyboard =
        makeRemoteKeyboard(m_choice.typing, m_session.kind);
    std::unique_ptr<KeySender> m_keys =
        makeKeySender(m_choice.typing, m_posts, m_remoteKeyboard.get());
    // Dereferenced without a check in services() and for m_history, which holds because
    // makePasteboard() gives no null for this mode. m_selection has no such promise and is passed
    // on as a pointer.
    std::unique_ptr<Pasteboard> m_clipboard =
        makePasteboard(m_choice.clipboard, QClipboard::Clipboard);
    std::unique_ptr<Pasteboard> m_selection =
        makePasteboard(m_choice.clipboard, QClipboard::Selection);
    std::unique_ptr<FrontAppMonitor> m_frontApp = makeFrontAppMonitor(m_choice.frontApp);
    // The focus is looked for in the front window's application.
    AtSpiAccessibility m_accessibility{[this]() -> std::optional<qint64> {
        // Asked again at each call, so the answer follows the user from window to window. With no
        // front application there is no process id to give.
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
    // Takes the devices and the input declared above, and the adapter below wraps it in turn; the
    // three steps have to keep this order.
    AudioCapture m_capture{m_devices, m_input};
    AudioCaptureAdapter m_captureAdapter{m_capture};
    MainThreadClock m_clock;
    DesktopDisplayOptions m_display;
    // The pill's window policy (KWin's script; none: Qt's window flags) outlives the pill.
    std::unique_ptr<KWinOverlayWindowPolicy> m_overlayPolicy = makeOverlayPolicy(m_choice.overlay);
    RecordingOverlay m_overlay{m_clock, m_display};
    RecordingOverlayAdapter m_overlayAdapter{m_overlay};
    PulseOutputVolume m_volume;
    AudioDucker m_ducker;
    AudioDuckerAdapter m_duckerAdapter{m_ducker};
    NetworkReachability m_network;
    std::shared_ptr<SecretStore> m_secrets = makeSecretStore();
    std::unique_ptr<AtSpiUserActivity> m_userActivity = makeUserActivity(m_session);
    FreedesktopNotifications m_notifications{QStringLiteral("Parlora"), QStringLiteral("ombrix")};
    GnomeKeybindings m_keybindings;
    // The History pane's capture and the Shortcuts pane's (the delegate takes it from the
    // history controller) take turns through it.
    ShortcutCapture m_shortcutCapture;
    // Declared last because it draws on members from all over the list, among them the front
    // application monitor, the clipboard and the shortcut capture. It is therefore also the first
    // to be destroyed, while all of those still exist.
    HistoryController m_history{HistoryController::Services{*m_frontApp, m_accessibility,
                                                            *m_clipboard, m_announcer, m_sharedKeys,
                                                            m_clock, m_shortcutCapture}};
};

DesktopServices::DesktopServices()
    : m_parts(std::make_unique<Parts>())
{}

// Defined here and not in the header, because unique_ptr can delete Parts only where the class is
// complete.
DesktopServices::~DesktopServices() = default;

AppServices DesktopServices::services()
{
    return m_parts->services();
}

// Sets up a monitor for this one question and drops it afterwards. None comes back both when no
// application is in front and when FrontApp::from() makes nothing of the one found.
std::optional<QString> DesktopServices::frontAppName()
{
    const ServiceChoice::FrontApp road = ServiceChoice::forSession(probeDesktopSession()).frontApp;
    std::optional<RunningApp> app;
    if (road == ServiceChoice::FrontApp::kwinScript) {
        // The script's first report comes a moment after it was loaded.
        KWinFrontAppMonitor monitor;
        // This road avoids makeFrontAppMonitor() because waitForFront() is called on the concrete
        // KWin class. If the script did not connect, the accessibility bus is asked, as in the
        // factory.
        app = monitor.isConnected() ? monitor.waitForFront()
                                    : AtSpiFrontAppMonitor().frontmostApplication();
    } else {
        // The temporary monitor lives until the end of this statement, and the application is
        // stored in app by then.
        app = makeFrontAppMonitor(road)->frontmostApplication();
    }
    if (!app)
        return std::nullopt;
    const std::optional<FrontApp> front = FrontApp::from(*app);
    if (!front)
        return std::nullopt;
    return front->name;
}

// The desk belongs to the caller. The session's kind is used twice: to choose the desk and to set
// up the portal keyboard of the KWin one.
std::unique_ptr<HelperDesk> DesktopServices::makeHelperDesk()
{
    const DesktopSession session = probeDesktopSession();
    return makeDesk(ServiceChoice::forSession(session).helperDesk, session.kind);
}

std::optional<QString> DesktopServices::missingDisplay()
{
    // Another platform chosen by hand (offscreen, a VNC server) is the user's to answer for.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // An unset variable, "xcb" or "wayland-egl" goes on to the checks below; "offscreen" returns
    // here and no server is asked.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
        return std::nullopt;
    // A Wayland session is judged by its compositor alone: if that does not answer, the message
    // names WAYLAND_DISPLAY and no X server is tried.
    if (sessionFromEnvironment().isWayland()) {
        if (waylandServerReachable())
            return std::nullopt;
        return localized("app.waylandUnreachable", qEnvironmentVariable("WAYLAND_DISPLAY"));
    }
    if (x11ServerReachable())
        return std::nullopt;
    const QString display = qEnvironmentVariable("DISPLAY");
    // An unset DISPLAY and an empty one both read as an empty string and get the same message; a
    // name that is set but does not answer is quoted in the other one.
    if (display.isEmpty())
        return localized("app.noDisplay");
    return localized("app.displayUnreachable", display);
}

std::shared_ptr<SecretStore> DesktopServices::makeSecretStore()
{
    // Each call makes a new store object. Inside Parts one call serves the whole run, and its
    // result is shared from there.
    return std::make_shared<SecretServiceStore>();
}
