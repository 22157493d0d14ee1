// Process entry of ombrix: runs one command-line mode, or the tray application.
#include "app/AppDelegate.h"
#include "app/AudioCapture.h"
#include "app/AudioDucker.h"
#include "app/CommandLine.h"
#include "app/DelegateAdapters.h"
#include "app/OverlayClock.h"
#include "app/OverlayPreview.h"
#include "app/RecordingOverlay.h"
#include "app/SingleInstance.h"
#include "core/DefaultsStore.h"
#include "core/Log.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/linux/AtspiAnnouncer.h"
#include "platform/linux/ClipboardPasteboard.h"
#include "platform/linux/DesktopDisplayOptions.h"
#include "platform/linux/LinuxSystemPermissions.h"
#include "platform/linux/OwnKeyPosts.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseOutputVolume.h"
#include "platform/linux/QtAudioInput.h"
#include "platform/linux/X11FrontAppMonitor.h"
#include "platform/linux/XInputKeyMonitor.h"
#include "platform/linux/XTestKeySender.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Inherits from each lambda and pulls their call operators into one overload set, so std::visit
// picks the handler by the type of the alternative. An alternative that no handler accepts is a
// compile error.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Deduces the base types from the lambdas in the braces, whose closure types cannot be written
// out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Returns the status it was given, so a handler can print its line and yield the exit code in one
// expression.
int errorLine(const QString& line, int status)
{
    // The temporary UTF-8 array lives until the end of the full expression, so the pointer stays
    // valid for the whole fputs call.
    std::fputs((line + u'\n').toUtf8().constData(), stderr);
    return status;
}

// Modes whose work has not landed yet say so instead of pretending to run.
int notAvailable(const char* flag)
{
    return errorLine(QStringLiteral("%1: 아직 사용할 수 없는 모드입니다").arg(QLatin1String(flag)),
                     1);
}

// These setters are static and need no application object. They run before a mode is chosen, so
// code that derives settings or data paths from the identity sees the same one in each mode.
void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationDomain(QStringLiteral("ombrix.dev"));
    QCoreApplication::setApplicationName(QStringLiteral("ombrix"));
    // OMBRIX_VERSION must expand to a string literal, as QStringLiteral accepts nothing else.
    QCoreApplication::setApplicationVersion(QStringLiteral(OMBRIX_VERSION));
}

// The tray application with the desktop's real services, once per session.
int runDelegate(int& argc, char** argv, const QStringList& arguments)
{
    // Declared first so that it is destroyed last, after the objects below that depend on it. It
    // keeps a reference to argc, which is why argc is passed down from main by reference.
    QApplication app(argc, argv);
    // The application lives in its tray icon: closing a window never ends it.
    app.setQuitOnLastWindowClosed(false);
    // Claimed before any service is built, so a launch that hands its arguments over returns
    // without touching audio, keys or the tray. mid(1) leaves out the program name.
    SingleInstance instance;
    if (instance.claim(arguments.mid(1)) == SingleInstance::Role::forwarded)
        return 0;
    instance.onArguments = [](const QStringList& handed) {
        // No link is handled yet; the arguments themselves may hold a sign-in code.
        qCInfo(logApp) << "다른 실행에서 인수를 받았습니다:" << handed.size();
    };

    // The monitor and the sender are given the same object, so what one notes there the other can
    // see; two separate objects would break that link.
    auto posts = std::make_shared<OwnKeyPosts>();
    XInputKeyMonitor keyMonitor(posts);
    XTestKeySender keys(posts);
    ClipboardPasteboard clipboard(QClipboard::Clipboard);
    // The X11 primary selection, which a middle click pastes, kept apart from the ordinary
    // clipboard.
    ClipboardPasteboard selection(QClipboard::Selection);
    AtSpiAccessibility accessibility;
    X11FrontAppMonitor frontApp;
    LinuxSystemPermissions permissions;
    AtspiAnnouncer announcer;
    PulseAudioDevices devices;
    QtAudioInput input;
    AudioCapture capture(devices, input);
    AudioCapturePort capturePort(capture);
    MainThreadOverlayClock overlayClock;
    DesktopDisplayOptions display;
    RecordingOverlay overlay(overlayClock, display);
    RecordingOverlayPort overlayPort(overlay);
    PulseOutputVolume volume;
    AudioDucker ducker(volume, DefaultsStore::standard());
    AudioDuckerPort duckerPort(ducker);
    NetworkReachability network;

    // Declared last, so it is destroyed before the services it was given. Designated initializers
    // have to follow the order in which AppServices declares its fields.
    AppDelegate delegate(AppServices{.keyMonitor = keyMonitor,
                                     .clipboard = clipboard,
                                     .selection = &selection,
                                     .keys = keys,
                                     .accessibility = accessibility,
                                     .frontApp = frontApp,
                                     .permissions = permissions,
                                     .announcer = announcer,
                                     .audio = capturePort,
                                     .overlay = overlayPort,
                                     .history = nullptr,
                                     .ducker = duckerPort,
                                     .network = network,
                                     .makeAccount = {}});
    // Connected before launch, so a quit from the event loop runs terminate while the services on
    // this stack frame still exist.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::terminate);
    delegate.launch();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Copied before a QApplication exists, because its constructor removes the options it
    // recognises from argv.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    applyApplicationIdentity();

    using namespace CommandLine;
    // Each handler returns an int, as std::visit needs one common result type, and that int
    // becomes the exit code of the process.
    return std::visit(
        Overloaded{
            [&](const RunApplication&) { return runDelegate(argc, argv, arguments); },
            [](const Usage& usage) { return errorLine(usage.line, usageStatus); },
            [](const RunTestFile&) { return notAvailable("--test-file"); },
            [](const RunHandoffTool&) { return notAvailable("--handoff-tool"); },
            [](const RunHandoffMcp&) { return notAvailable("--handoff-mcp"); },
            [](const RunTestHandoff&) { return notAvailable("--test-handoff"); },
            [&](const RunRenderOverlay& mode) { return runRenderOverlay(argc, argv, mode.folder); },
        },
        dispatch(arguments));
}
