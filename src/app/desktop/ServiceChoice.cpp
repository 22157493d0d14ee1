#include "app/desktop/ServiceChoice.h"

ServiceChoice ServiceChoice::forSession(const DesktopSession& session)
{
    using Kind = DesktopSession::Kind;
    switch (session.kind) {
    case Kind::none:
    case Kind::x11:
        return {};
    case Kind::kwinWayland:
        return {.keys = Keys::portalShortcuts,
                .typing = Typing::portalKeyboard,
                .clipboard = Clipboard::dataControl,
                .frontApp = FrontApp::kwinScript,
                .overlay = Overlay::kwinScript,
                .helperDesk = HelperDesk::kwin};
    case Kind::gnomeWayland:
        // GNOME 43 has no GlobalShortcuts portal: its own keybindings call the running
        // instance (GNOME 48 and later have the portal, taken where it is). Nor has mutter
        // data-control, and no way is known to keep a window of ours from taking the focus.
        return {.keys = session.hasGlobalShortcutsPortal() ? Keys::portalShortcuts : Keys::xinput,
                .typing = Typing::portalKeyboard,
                .clipboard = Clipboard::mutter,
                .frontApp = FrontApp::atspi,
                .overlay = Overlay::qtFlags,
                .helperDesk = HelperDesk::x11};
    case Kind::otherWayland:
        // The portals and the protocol where the compositor offers them (each says so when it
        // does not); only AT-SPI can name the front application of an unknown compositor.
        return {.keys = Keys::portalShortcuts,
                .typing = Typing::portalKeyboard,
                .clipboard = Clipboard::dataControl,
                .frontApp = FrontApp::atspi,
                .overlay = Overlay::qtFlags,
                .helperDesk = HelperDesk::x11};
    }
    return {};
}
