/*
 * Puts up the first-run window on demand and keeps its permission rows current. show() builds the
 * window if there is none, sets the step, refreshes the model and starts the timer; from then on
 * timer ticks, window activation and the accessibility switch all go through model.refresh(),
 * which works with the probe made here from the services. The view calls back through its actions,
 * and closing the window stops the timer while window and view stay for the next show().
 */
#include "app/onboarding/OnboardingWindow.h"

#include "app/shell/AppPalette.h"

#include "app/onboarding/OnboardingView.h"
#include "app/shell/AccessibleWindows.h"
#include "app/shell/LaunchAtLogin.h"
#include "app/shell/Permissions.h"
#include "app/shell/StringsBundle.h"
#include "app/shell/WheelGuard.h"
#include "app/shell/WindowShortcuts.h"
#include "core/common/Log.h"
#include "core/settings/Settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int refreshMs = 1000;

// The lambdas hold Permissions by reference, so it has to outlive the model. The session kind and
// the callbacks are copied, so the Services object itself may be moved away afterwards.
OnboardingModel::Probe probeOf(const OnboardingWindow::Services& services)
{
    Permissions& permissions = services.permissions;
    return {
        .mic = [&permissions] { return permissions.microphoneAuthorized(); },
        .accessibility = [&permissions] { return permissions.accessibilityTrusted(); },
        // Under Wayland an X connection tells nothing of the global shortcuts.
        .inputMonitoring =
            [&permissions, kind = services.session.kind,
             registered = services.shortcutsRegistered] {
                // On KWin the row counts as granted only if a callback was given and it returns
                // true; a null one reads as missing.
                if (kind == DesktopSession::Kind::kwinWayland)
                    return registered && registered();
                // A Wayland session answers false here without asking Permissions at all.
                return !DesktopSession{kind}.isWayland() && permissions.inputMonitoringGranted();
            },
        .fnWarning = services.fnWarning,
        // A Linux desktop never asks: the microphone is decided from the start.
        .micUndecided = [] { return false; },
        .requestMic =
            [&permissions](QObject* context, std::function<void(bool)> completion) {
                permissions.requestMicrophone(context, std::move(completion));
            },
        .openMicSettings =
            [&permissions] { permissions.openSettings(Permissions::Pane::microphone); },
    };
}

// What the shortcut row says where the X11 permission is not the question; empty elsewhere.
QString shortcutExplanation(const DesktopSession& session, bool gnomeKeybindings)
{
    // Tested before the session kind, since a GNOME Wayland session would otherwise get the
    // general Wayland text.
    if (gnomeKeybindings)
        return localized("perm.imGnome");
    switch (session.kind) {
    case DesktopSession::Kind::kwinWayland:
        return localized("perm.imKWin");
    case DesktopSession::Kind::gnomeWayland:
    case DesktopSession::Kind::otherWayland:
        return localized("perm.imWayland");
    case DesktopSession::Kind::none:
    case DesktopSession::Kind::x11:
        break;
    }
    return {};
}

} // namespace

// The model is declared before m_services and so is initialised first, while the services are
// still whole. With the two members swapped, the probe would be made from a moved-from object.
OnboardingWindow::OnboardingWindow(Services services, QObject* parent)
    : QObject(parent)
    , model(probeOf(services))
    , m_services(std::move(services))
{}

OnboardingWindow::~OnboardingWindow()
{
    // The window has no parent to delete it. It goes here, before the members do, because the view
    // inside it holds a reference to the model.
    delete m_window;
}

bool OnboardingWindow::isVisible() const
{
    return m_window && m_window->isVisible();
}

void OnboardingWindow::build()
{
    AppPalette::follow();
    AccessibleWindows::install();
    // CustomizeWindowHint drops the default decorations, which leaves a title and a close button
    // but none to minimise or maximise.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("onboardingWindow"));
    window->setWindowTitle(localized("onb.windowTitle"));
    window->setAccessibleName(window->windowTitle());
    window->setFixedSize(OnboardingView::width, OnboardingView::height);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);

    // The view keeps these callbacks; through the guarded pointer they do nothing once the
    // controller is gone.
    QPointer<OnboardingWindow> self(this);
    OnboardingView::Actions actions{
        .shortcutHint = m_services.shortcutHint,
        .openShortcuts = m_services.openShortcuts,
        .accountView = m_services.accountView,
        .fnDescribe = m_services.fnDescribe,
        .openKeyboardSettings = m_services.openKeyboardSettings,
        .allowAccessibility =
            [self] {
                if (self)
                    self->allowAccessibility();
            },
        // No desktop has a page that grants global key events; under Wayland nothing does.
        // GNOME's own keybinding is made in the Shortcuts pane.
        .allowInputMonitoring =
            m_services.gnomeKeybindings ? m_services.openShortcuts : std::function<void()>(),
        .finish =
            [self] {
                if (self)
                    self->finish();
            },
        .shortcutExplanation = shortcutExplanation(m_services.session, m_services.gnomeKeybindings),
    };
    m_view = new OnboardingView(model, m_services.account, std::move(actions), window);
    layout->addWidget(m_view);
    WindowShortcuts::install(window);
    WheelGuard::install(window);
    window->installEventFilter(this);
    // Centres on the part of the screen that panels leave free. With 1920 x 1040 available from
    // the origin, (959, 519) less (299, 259) puts the window at (660, 260).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    m_window = window;
}

void OnboardingWindow::show(std::optional<OnboardingModel::Step> step)
{
    if (!m_window)
        build();
    if (step)
        model.setStep(*step);
    // Refreshing before the window appears shows current rows at once, not only after the first
    // tick a second later.
    model.refresh();
    // However often the window is shown, one timer runs.
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setInterval(refreshMs);
    connect(m_timer, &QTimer::timeout, &model, &OnboardingModel::refresh);
    m_timer->start();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OnboardingWindow::allowAccessibility()
{
    // No settings page switches accessibility on for one application: the switch is the
    // session's, flipped here. Applications already running may not notice until restarted.
    if (m_services.permissions.switchAccessibilityOn()) {
        m_view->setAccessibilityNote(localized("perm.axRestart"));
    } else {
        m_services.permissions.openSettings(Permissions::Pane::accessibility);
    }
    // Picks up a flipped switch now instead of at the next tick.
    model.refresh();
}

void OnboardingWindow::finish()
{
    // A failing login item is logged by LaunchAtLogin; onboarding is done all the same.
    if (m_services.loginItem)
        LaunchAtLogin::set(*m_services.loginItem, model.launchAtLogin());
    // Closing the window by other means never gets here, so the setting stays as it was.
    Settings::onboardingDone.set(true);
    qCInfo(logApp) << "첫 실행 안내를 마쳤습니다";
    // The close event passes through eventFilter(), which stops the timer. The window is only
    // hidden, as it is not set to delete itself on closing.
    if (m_window)
        m_window->close();
}

bool OnboardingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowActivate) {
            // Someone coming back from a settings page sees the new state immediately.
            model.refresh();
        } else if (event->type() == QEvent::Close) {
            delete m_timer;
            // show() deletes m_timer again, so it must not be left dangling.
            m_timer = nullptr;
        }
    }
    // The event is only watched, not consumed, so the window still handles its own activation and
    // closing.
    return QObject::eventFilter(watched, event);
}
