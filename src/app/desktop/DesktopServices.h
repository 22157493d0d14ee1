#pragma once
// The desktop's real services for the running application, built in dependency order and
// handed to the delegate as its AppServices. Shared by the process entry and the end-to-end
// test, so both run the same application.
#include "app/dictation/AudioCapture.h"
#include "app/dictation/AudioDucker.h"
#include "app/dictation/DelegateAdapters.h"
#include "app/history/HistoryController.h"
#include "app/overlay/RecordingOverlay.h"
#include "app/shell/AppDelegate.h"
#include "platform/Clock.h"
#include "platform/SharedKeyMonitor.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/AtspiAnnouncer.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/DesktopDisplayOptions.h"
#include "platform/linux/LinuxSystemPermissions.h"
#include "platform/linux/OwnKeyPosts.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseOutputVolume.h"
#include "platform/linux/QtAudioInput.h"
#include "platform/linux/SecretServiceStore.h"
#include "platform/linux/X11FrontAppMonitor.h"
#include "platform/linux/XInputKeyMonitor.h"
#include "platform/linux/XTestKeySender.h"

#include <memory>

class DesktopServices
{
public:
    DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    AppServices services();

    std::shared_ptr<OwnKeyPosts> posts = std::make_shared<OwnKeyPosts>();
    XInputKeyMonitor keyMonitor{posts};
    // The shortcut monitor and the revert shortcut watch the keyboard over one connection.
    SharedKeyMonitor sharedKeys{keyMonitor};
    XTestKeySender keys{posts};
    ClipboardPasteboard clipboard{QClipboard::Clipboard};
    ClipboardPasteboard selection{QClipboard::Selection};
    AtSpiAccessibility accessibility;
    X11FrontAppMonitor frontApp;
    LinuxSystemPermissions permissions;
    AtspiAnnouncer announcer;
    PulseAudioDevices devices;
    QtAudioInput input;
    AudioCapture capture{devices, input};
    AudioCapturePort capturePort{capture};
    MainThreadClock clock;
    DesktopDisplayOptions display;
    RecordingOverlay overlay{clock, display};
    RecordingOverlayPort overlayPort{overlay};
    PulseOutputVolume volume;
    AudioDucker ducker;
    AudioDuckerPort duckerPort{ducker};
    NetworkReachability network;
    std::shared_ptr<SecretServiceStore> secrets = std::make_shared<SecretServiceStore>();
    HistoryController history{HistoryController::Services{frontApp, accessibility, clipboard,
                                                          announcer, sharedKeys, clock}};
};
