// Process entry of ombrix: runs one command-line mode, or the tray application.
#include "app/desktop/DesktopServices.h"
#include "app/handoff/HandoffMCPServer.h"
#include "app/handoff/HandoffRunner.h"
#include "app/helper/HandoffTool.h"
#include "app/overlay/OverlayPreview.h"
#include "app/shell/CommandLine.h"
#include "app/shell/QuitOnSignals.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StringsBundle.h"
#include "app/shell/TestFileRunner.h"
#include "core/common/Log.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

int errorLine(const QString& line, int status)
{
    std::fputs((line + u'\n').toUtf8().constData(), stderr);
    return status;
}

int outputLine(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    return 0;
}

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationDomain(QStringLiteral("ombrix.dev"));
    QCoreApplication::setApplicationName(QStringLiteral("ombrix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OMBRIX_VERSION));
}

// `ombrix --toggle` and its kin: the desktop's keybinding hands the request to the instance
// running and ends at once. No display is needed, and none is started.
int runRequest(int& argc, char** argv, CommandLine::RunRequest::Kind kind)
{
    QCoreApplication app(argc, argv);
    using Kind = CommandLine::RunRequest::Kind;
    const SingleInstance::Request request = kind == Kind::toggle ? SingleInstance::Request::toggle
                                            : kind == Kind::commandToggle
                                                ? SingleInstance::Request::commandToggle
                                                : SingleInstance::Request::revertLast;
    QString failure;
    switch (SingleInstance::send(request, failure)) {
    case SingleInstance::Reach::done:
        return 0;
    case SingleInstance::Reach::notRunning:
        return errorLine(localized("cli.notRunning"), 1);
    case SingleInstance::Reach::failed:
        return errorLine(localized("cli.requestFailed", failure), 1);
    }
    return 1;
}

// The tray application with the desktop's real services, once per session.
int runDelegate(int& argc, char** argv, const QStringList& arguments)
{
    // Without a display Qt would abort with its platform plugin's message and a core dump.
    if (const auto missing = DesktopServices::missingDisplay())
        return errorLine(*missing, 1);
    QApplication app(argc, argv);
    installQtTranslations(stringsBundle());
    // The application lives in its tray icon: closing a window never ends it.
    app.setQuitOnLastWindowClosed(false);
    SingleInstance instance;
    switch (instance.claim(arguments.mid(1))) {
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::unanswered:
        return errorLine(localized("app.notForwarded", instance.failure()), 1);
    case SingleInstance::Role::primary:
    case SingleInstance::Role::alone:
        break;
    }

    QuitOnSignals quitOnSignals;
    DesktopServices desktop;
    AppDelegate delegate(desktop.services());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::terminate);
    instance.onArguments = [&delegate](const QStringList& handed) {
        // Only the count: a link may hold a sign-in code.
        qCInfo(logApp) << "다른 실행에서 인수를 받았습니다:" << handed.size();
        delegate.startedAgain(handed);
    };
    instance.onRequest = [&delegate](SingleInstance::Request request) {
        switch (request) {
        case SingleInstance::Request::toggle:
            delegate.toggleFromDesktop(SessionKind::dictation);
            break;
        case SingleInstance::Request::commandToggle:
            delegate.toggleFromDesktop(SessionKind::command);
            break;
        case SingleInstance::Request::revertLast:
            delegate.revertLastFromDesktop();
            break;
        }
    };
    delegate.launch();
    // A link this start was opened with (no instance was running) goes the same way.
    delegate.openLinks(arguments.mid(1));
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    applyApplicationIdentity();

    using namespace CommandLine;
    return std::visit(
        Overloaded{
            [&](const RunApplication&) { return runDelegate(argc, argv, arguments); },
            [](const Usage& usage) { return errorLine(usage.line, usageStatus); },
            [](const Help&) { return outputLine(helpText()); },
            [](const Version&) { return outputLine(versionText()); },
            [&](const RunTestFile& mode) {
                return runTestFile(argc, argv, mode.path, DesktopServices::makeSecretStore);
            },
            [&](const RunHandoffTool& mode) {
                return HandoffTool::main(argc, argv, mode.arguments,
                                         DesktopServices::makeHelperDesk);
            },
            [&](const RunHandoffMcp& mode) {
                return HandoffMCPServer::run(argc, argv, mode.arguments);
            },
            [&](const RunTestHandoff& mode) {
                return HandoffRunner::test(argc, argv, mode.sentence, mode.bypass,
                                           DesktopServices::frontAppName);
            },
            [&](const RunRenderOverlay& mode) { return runRenderOverlay(argc, argv, mode.folder); },
            [&](const RunRequest& mode) { return runRequest(argc, argv, mode.kind); },
        },
        dispatch(arguments));
}
