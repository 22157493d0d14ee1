// The delegate's construction, launch, tray wiring and diagnostics report.
#include "app/shell/AppDelegate.h"

#include "app/shell/AppIcons.h"

#include "app/account/AccountPane.h"
#include "app/account/AuthSetup.h"
#include "app/diagnostics/DiagnosticRecorder.h"
#include "app/dictionary/DictionarySettingsView.h"
#include "app/handoff/ApprovalNotification.h"
#include "app/handoff/Executable.h"
#include "app/history/HistoryController.h"
#include "app/menu/StatusIcon.h"
#include "app/overlay/NotificationOverlay.h"
#include "app/settings/FnKeySetting.h"
#include "app/settings/GeneralPane.h"
#include "app/settings/ModesPane.h"
#include "app/shell/Announce.h"
#include "app/shell/AppIcons.h"
#include "app/shell/Links.h"
#include "app/shell/PlainText.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/commands/CommandRules.h"
#include "core/common/Log.h"
#include "core/common/RedactedUrl.h"
#include "core/handoff/Handoff.h"
#include "core/modes/ModeRules.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"
#include "core/shortcuts/ModifierKeys.h"
#include "core/vocab/ProjectVocabLink.h"
#include "platform/UserActivity.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QSystemTrayIcon>

namespace {

// How long after an insertion the caret moves in the field are taken for the paste's own: the
// paste lands some tens of milliseconds after the chord, later on a busy desktop.
constexpr int ownCaretMoveMs = 1000;

// Joins the shortcut's label and the raw name of its trigger mode with a space. The report uses it
// for the dictation shortcuts and the command shortcut alike, so both read the same way.
QString bindingLine(const ShortcutBinding& binding)
{
    return binding.shortcut.label(true) + u' ' + toRaw(binding.mode);
}

// The core key code of Return, which the Enter command presses.
constexpr quint16 keyReturn = 36;

// The default for the report's system line: product name, a space, then the kernel version. The
// constructor takes it only when the services bring no osLine of their own.
QString distributionLine()
{
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion();
}

// The question is modal but does not block: its answer arrives from the event loop, which
// keeps serving the tray and the accessibility bus meanwhile.
void askToDeleteAccount(std::function<void(bool)> answer)
{
    QMessageBox* box = PlainText::messageBox(QMessageBox::Warning, localized("account.deleteTitle"),
                                             localized("account.deleteMessage"));
    // Nobody keeps the pointer once this function returns, so the box has to free itself when it
    // closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton* confirm =
        box->addButton(localized("account.deleteConfirm"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(localized("account.cancel"), QMessageBox::RejectRole);
    // Cancel is the default and the escape button, so neither a hasty Return nor Escape can delete
    // an account; only a deliberate choice of the confirm button does.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // finished comes however the box is closed, so the caller gets its answer in each case. Only a
    // click on the confirm button gives true; cancel and Escape both give false. The box is the
    // context object as well, which ends the connection together with it.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, confirm, answer] { answer(box->clickedButton() == confirm); });
    // open() returns at once, where exec() would wait here for the answer. Raising and activating
    // come after it, since the window has to be shown before it can be brought to the front.
    box->open();
    box->raise();
    box->activateWindow();
}

} // namespace

// Builds the parts and connects them, but starts nothing: tray icon, account, network and key
// monitor wait for launch(). Many members hold references to others; m_flow, for one, takes
// m_overlay, m_inserter, m_permissions and m_hotkey. C++ initialises members in the order the
// class declares them, whatever the order of this list, so a member must be declared after those
// it uses. Where a service is optional, an own object (m_ownDiagnostics, m_ownCapture) is made
// instead, and the reference beside it binds to whichever exists.
AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_ownDiagnostics(m_services.diagnostics ? nullptr : std::make_unique<DiagnosticFolder>())
    , m_diagnostics(m_services.diagnostics ? *m_services.diagnostics : *m_ownDiagnostics)
    , m_ownCapture(m_services.historyController ? nullptr : std::make_unique<ShortcutCapture>())
    , m_capture(m_services.historyController ? m_services.historyController->capture()
                                             : *m_ownCapture)
    , m_pillless(NotificationOverlay::replacesPill(m_services.session)
                     ? std::make_unique<NotificationOverlay>(m_services.notifications)
                     : nullptr)
    , m_overlay(m_pillless ? *m_pillless : m_services.overlay)
    , m_hotkey(m_services.keyMonitor, Settings::shortcutBindings.get(),
               Settings::commandShortcut.get(), Settings::maxToggleSeconds.get())
    , m_accountState(this)
    , m_webLogin([this](const QUrl& url) {
        // The service's opener, when there is one, replaces the desktop's browser altogether; the
        // result tells the sign-in whether the page could be opened.
        return m_services.openURL ? m_services.openURL(url) : QDesktopServices::openUrl(url);
    })
    , m_settingsWindow(SettingsWindow::Services{
          .account = m_accountState,
          .diagnostics = [this] { return diagnostics(); },
          .clipboard = m_services.clipboard,
          .announcer = m_services.announcer,
          .capture = m_capture,
          .audioDevices = m_services.audioDevices,
          .loginItem = m_services.loginItem,
          .history = m_services.historyController,
          .diagnosticFolder = &m_diagnostics,
          .permissions = &m_services.permissions,
          .appNames = m_services.appNames,
          .session = m_services.session,
          .keybindings = m_services.keybindings,
          .keybindingProgram =
              m_services.executable.isEmpty() ? Executable::own() : m_services.executable,
      })
    , m_permissions(m_services.permissions, m_services.accessibility)
    , m_inserter(m_services.clipboard, m_services.selection, m_services.keys,
                 m_services.accessibility, m_services.frontApp)
    , m_projects(m_services.projects, m_services.frontApp, m_services.spellChecker,
                 m_services.documents)
    , m_projectOpener(ProjectVocabOpener::Ports{
          .context = m_projects.context(),
          .import = m_projects.import(),
          .frontApp = m_services.frontApp,
          .overlay = m_overlay,
          .announcer = m_services.announcer,
          .home = m_services.projects.folders.home,
          .pickFolder = m_services.pickProjectFolder ? m_services.pickProjectFolder
                                                     : &VocabImport::pickFolder,
          .confirmImport = m_services.confirmProjectImport ? m_services.confirmProjectImport
                                                           : ProjectVocabOpener::askToImport,
          .showDictionary = [this] { m_settingsWindow.show(SettingsTab::dictionary); },
      })
    , m_dictionaryImport(m_projects.import(), m_projects.context(),
                         m_services.pickProjectFolder ? m_services.pickProjectFolder
                                                      : &VocabImport::pickFolder)
    , m_dictionarySuggestions(m_projects.suggestions())
    , m_dictionaryProjects(m_projects.context())
    , m_flow(DictationFlow::Ports{
          .capture = m_services.audio,
          .overlay = m_overlay,
          .inserter = m_inserter,
          .history = m_services.history,
          .ducker = m_services.ducker,
          .announcer = m_services.announcer,
          .network = m_services.network,
          .permissions = m_permissions,
          .shortcuts = m_hotkey,
          .frontApp = m_services.frontApp,
          .accountState = m_accountState,
          .beep = m_services.beep ? m_services.beep : [] { QApplication::beep(); },
          .errorResetMs = m_services.errorResetMs,
          .resultTimeoutMs = m_services.resultTimeoutMs,
          .lastInsertion = m_services.lastInsertion,
          .commands = this,
          .diagnostics = &m_diagnostics,
          .projectVocabulary =
              [this] {
                  // Asked through a callback instead of being handed over once, so a dictation
                  // gets the words of the project active at that moment. With no active project
                  // the list is empty, which adds nothing to the user's own words.
                  const auto record = m_projects.context().active();
                  return record ? record->entries : QList<UserVocabEntry>{};
              },
          .inserted = [this](const QString& text) { m_projects.suggestions().record(text); },
          .keyboard = m_services.keyboard,
      })
    , m_menu(m_flow, m_accountState, m_permissions, m_services.history, m_services.clipboard,
             m_services.frontApp)
    , m_handoff(m_services.handoff)
    , m_approvals(m_services.approvalServer)
{
    // diagnostics() calls osLine without checking it, and calling an empty std::function throws,
    // so the default is filled in before anything can ask for a report.
    if (!m_services.osLine)
        m_services.osLine = distributionLine;
    // The look of the icon depends on the flow's status and on the permissions. The second has no
    // signal here, so a rebuild of the menu serves as a further occasion to look again. Until
    // launch() has made the tray icon, updateIcon() returns without doing anything.
    connect(&m_flow, &DictationFlow::statusChanged, this, &AppDelegate::updateIcon);
    connect(&m_menu, &StatusMenu::rebuilt, this, &AppDelegate::updateIcon);
    m_links.add(QStringLiteral("auth"), [this](const QString& link) {
        // Brought forward like the browser's sheet closing; a stray link changes nothing.
        // The sign-in waits in the first-run window while it shows, else in the settings.
        if (!m_webLogin.accept(link))
            return;
        QWidget* window = m_onboarding && m_onboarding->isVisible() ? m_onboarding->window()
                                                                    : m_settingsWindow.window();
        // Only a window already on screen is raised. One that is closed stays closed, even when
        // the link was accepted.
        if (window && window->isVisible())
            window->raise();
    });
    m_links.add(ProjectVocabLink::host,
                [this](const QString& link) { openProjectVocabLink(link); });
    m_settingsWindow.setPane(SettingsTab::account, [](SettingsWindow& window) -> QWidget* {
        return new AccountPane(window.account());
    });
    m_settingsWindow.setPane(SettingsTab::modes, [this](SettingsWindow& window) -> QWidget* {
        return new ModesPane(
            window.modes,
            ModesPane::Projects{
                .context = m_projects.context(),
                .makeImport =
                    [this](QObject* parent) {
                        // A new import for each call, apart from m_projects.import(), which the
                        // dictionary pane and the project opener work with. The scanner is made by
                        // a nested callback, so its configuration is read when a scan needs it and
                        // not when the pane is built.
                        return new VocabImport(
                            m_projects.context(),
                            [this] { return ProjectScanner::create(m_projects.scannerConfig()); },
                            parent);
                    },
                .pickFolder = m_services.pickProjectFolder ? m_services.pickProjectFolder
                                                           : &VocabImport::pickFolder,
            });
    });
    m_settingsWindow.setPane(SettingsTab::dictionary,
                             DictionarySettingsView::pane(m_dictionaryImport,
                                                          m_dictionarySuggestions,
                                                          m_dictionaryProjects));
    if (m_pillless) {
        // The setting of the pill says why it has no effect here.
        m_settingsWindow.setPane(SettingsTab::general, [](SettingsWindow& window) -> QWidget* {
            return new GeneralPane(window.prefs, false);
        });
        // Without a notification service there is no notice with buttons; m_approvalNotice stays
        // empty and showApprovalPrompt() falls back to notify().
        if (m_services.notifications) {
            m_approvalNotice =
                std::make_unique<ApprovalNotification>(*m_services.notifications, m_approvals);
            // The notice's buttons take the same path as the menu's entries, so an answer gives
            // the same feedback from either place.
            m_approvalNotice->onAnswer = [this](HandoffApproval::Answer answer) {
                answerApprovalFromMenu(answer);
            };
        }
    }
    // Handed over as a question and not as a number, so the menu can ask for the current count
    // whenever it needs one.
    m_menu.suggestionCount = [this] { return m_projects.suggestions().items().size(); };
    // A mode chosen in the menu runs through the same method as a spoken one: it changes the same
    // settings, refreshes the Modes pane and returns the same message.
    m_menu.applyMode = [this](const CommandAction& action, const std::optional<FrontApp>& app) {
        return applyMode(action, app);
    };
}

// Defaulted here and not in the header: deleting what the unique_ptr members hold needs the
// complete types, which this file includes.
AppDelegate::~AppDelegate() = default;

// Brings the application to life, once per object: a second call would make another tray icon and
// connect the signals twice. The order counts. Callbacks are set before the source that calls them
// is started, the icon gets its look before it is shown, and the key monitor and the first-run
// window come last, when everything they reach is in place.
void AppDelegate::launch()
{
    AppIcons::applyToApplication();
    // Set before the menu is first built, so the shortcut labels made from here on carry the
    // localized words.
    ModifierKeys::setLabelWords(localized("shortcut.left"), localized("shortcut.right"));
    KeyNames::setKeyWord(localized("shortcut.key"));

    // Asked before the icon is made, at the moment the toolkit decides whether the icon goes to
    // a StatusNotifier host; it does not change its mind when a host comes later.
    m_trayHosts = std::make_unique<TrayHostWatch>();
    // Remembered for the whole run, because it records how the icon was placed and not whether a
    // host exists now. trayInReach() combines it with the present state.
    m_iconInHost = m_services.trayIcon && m_trayHosts->hostRegistered();
    if (m_services.trayIcon) {
        // Owned by this object through its Qt parent. m_tray stays unset when the services want no
        // icon, which is why its users check it first.
        m_tray = new QSystemTrayIcon(this);
        m_menu.attachTo(*m_tray);
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            qCInfo(logApp) << "알림 영역이 없습니다; 아이콘 없이 계속 실행합니다";
    }
    // Filled before the icon is shown further down, so a first click finds the entries.
    m_menu.rebuild();

    m_services.network.start();

    // The keyring item is chosen once per launch; tokens only ever go to that server.
    const QUrl tokenServer = Settings::serverURL.get();
    // The factory is told whether the default server is in use. Without a factory the flow below
    // is given a null account and the application runs on without one.
    if (m_services.makeAccount)
        m_account = m_services.makeAccount(Settings::usesDefaultServer());
    m_flow.setAccount(m_account.get(), tokenServer);
    // The callbacks below are stored in services and in other objects that may hold them longer
    // than this object lives. QPointer turns null when the object is destroyed, so each of them
    // checks self before touching a member. A plain this would be left dangling.
    QPointer<AppDelegate> self(this);
    // The account actions work on a manager, so they are made only when there is an account and it
    // has one. Otherwise m_accountActions stays empty.
    if (AuthManager* manager = m_account ? m_account->manager() : nullptr) {
        m_accountActions = std::make_unique<AccountActions>(AccountActions::Services{
            .state = m_accountState,
            .manager = *manager,
            .webLogin = m_webLogin,
            .announcer = m_services.announcer,
            .confirmDeletion =
                m_services.confirmDeletion ? m_services.confirmDeletion : askToDeleteAccount,
            .recordFailure =
                [self](const QString& detail) {
                    if (self)
                        self->m_flow.recordFailureDetail(detail);
                },
            .tokensChanged =
                [self] {
                    // New or dropped tokens can change whether a sign-in is needed, and that
                    // decides the icon's attention mark. The flow's status need not change along
                    // with it, so the icon is refreshed from here.
                    if (self)
                        self->updateIcon();
                },
            .signedIn =
                [self] {
                    // After a successful sign-in, an error left from before, such as a missing
                    // sign-in, no longer holds.
                    if (self)
                        self->m_flow.clearError();
                },
            .deviceName = []() -> std::optional<QString> {
                // An unknown host name is passed on as no name at all, so that an empty string is
                // not taken for one.
                const QString name = QSysInfo::machineHostName();
                return name.isEmpty() ? std::nullopt : std::optional(name);
            },
            .serverChanged = serverChangedSinceLaunch,
        });
        m_accountActions->install();
    }
    m_menu.onOpenAccount = [self] {
        if (self)
            self->openSignIn();
    };
    m_flow.onOpenSignIn = [self] {
        if (self)
            self->openSignIn();
    };
    // The look comes before show(): a tray icon shown without an image is invisible, and Qt warns
    // about it.
    updateIcon();
    if (m_tray)
        m_tray->show();
    m_flow.refreshAccount();

    // The engine's decisions enter the dictation here. The callback is in place before
    // startHotkey() runs at the end of launch(), so the first key press already has a receiver.
    m_hotkey.onAction = [self](const ShortcutEngine::Action& action) {
        if (self)
            self->m_flow.handle(action);
    };
    m_menu.onCancelRecording = [self] {
        if (!self)
            return;
        // The engine forgets the recording too, so the next toggle starts a new one.
        self->m_hotkey.reset();
        // Cancelling takes both steps: the reset clears the engine's view of the recording, and
        // this action tells the flow. With only one of them the two would disagree on whether a
        // recording is running.
        self->m_flow.handle(ShortcutEngine::Action::cancel());
    };
    // Once the user has typed, the caret may no longer stand where the last inserted text ended.
    // The record of that insertion is dropped, so the next one does not join itself to text that
    // is no longer before it.
    m_hotkey.onUserInput = [self] {
        if (self)
            self->m_inserter.lastInsert.reset();
    };
    // Recording here means capturing a new shortcut, not speech. The monitor is suspended for that
    // time, or the keys pressed for the capture could also start a dictation. The history and the
    // settings share this one handler.
    const auto recordingChange = [self](bool recording) {
        if (self)
            self->m_hotkey.setSuspended(recording);
    };
    // The history is optional. It is given m_overlay and not the service's own overlay, so where
    // notifications replace the pill its notices go there too.
    if (m_services.history) {
        m_services.history->onRecordingChange = recordingChange;
        m_services.history->attach(&m_inserter, &m_overlay);
    }
    // Takes changed shortcuts into use without a restart. The three values arrive together, so the
    // engine is not left with a new shortcut beside an old time limit.
    m_settingsWindow.store.onChange = [self](const QList<ShortcutBinding>& bindings,
                                             const std::optional<ShortcutBinding>& command,
                                             double maxToggleSeconds) {
        if (self)
            self->m_hotkey.update(bindings, command, maxToggleSeconds);
    };
    m_settingsWindow.store.onRecordingChange = recordingChange;
    // A desktop that hands out global shortcuts may refuse some: the pane and the tray say so.
    m_menu.refusedShortcuts = [self] {
        // An empty list means that nothing was refused, and it is also the answer once this object
        // is gone.
        return self ? self->m_services.keyMonitor.refused() : QList<Shortcut>();
    };
    m_services.keyMonitor.setRefusedChanged([self] {
        if (!self)
            return;
        self->m_settingsWindow.store.setRefused(self->m_services.keyMonitor.refused());
        self->m_menu.refusedShortcutsChanged();
    });
    m_menu.onOpenSettings = [self](std::optional<SettingsTab> tab) {
        if (self)
            self->m_settingsWindow.show(tab);
    };
    // The menu has changed the setting behind the General pane's back; the reload makes a pane
    // that is open show the new value.
    m_menu.onCleanupChanged = [self] {
        if (self)
            self->m_settingsWindow.prefs.reload();
    };
    // Called up from the menu, the tour starts again at its welcome step. The first launch calls
    // show() without a step and leaves the choice to the window.
    m_menu.onShowOnboarding = [self] {
        if (self)
            self->onboarding().show(OnboardingModel::Step::welcome);
    };
    m_flow.onInserted = [self] {
        if (!self)
            return;
        // The caret move the paste just caused is no typing of the user's.
        if (self->m_services.userActivity)
            self->m_services.userActivity->ownCaretMovesFor(ownCaretMoveMs);
        self->markDictated();
    };
    // A second source for the same reset as onUserInput above. The two work together with
    // ownCaretMovesFor(): without that allowance of 1000 ms, the caret move of a paste would count
    // as the user's and wipe the record of the very insertion that caused it.
    if (m_services.userActivity)
        m_services.userActivity->start([self] {
            if (self)
                self->m_inserter.lastInsert.reset();
        });

    // Set before start() below, so that a request arriving right after the start already finds
    // someone to show it.
    m_approvals.onRequest = [self](const HandoffApprovals::Pending& request) {
        if (self)
            self->showApprovalPrompt(request);
    };
    m_approvals.start();
    // The summary of the question still open, or nothing when there is none; the menu learns of
    // changes through the connection below and asks here again.
    m_menu.pendingApproval = [self]() -> std::optional<QString> {
        if (!self || !self->m_approvals.pending())
            return std::nullopt;
        return self->m_approvals.pending()->summary;
    };
    connect(&m_approvals, &HandoffApprovals::pendingChanged, &m_menu, &StatusMenu::approvalChanged);
    m_menu.onApprovalAnswer = [self](HandoffApproval::Answer answer) {
        if (self)
            self->answerApprovalFromMenu(answer);
    };

    m_menu.followFrontApplication();
    followTrayHosts();

    // The current project follows the application in front.
    ProjectContext& projects = m_projects.context();
    // The context object is the receiver, so the connection ends with it and the captured
    // reference cannot outlive what it refers to.
    connect(&m_services.frontApp, &FrontAppMonitor::applicationActivated, &projects,
            [&projects](const RunningApp& app) { projects.refresh(app); });
    // The signal tells only of later changes, so the application already in front has to be read
    // once by hand.
    projects.refresh(m_services.frontApp.frontmostApplication());

    // Comes before the hotkey starts, so no new recording can lower the sound before the recovery
    // has run.
    m_services.ducker.recoverIfNeeded();
    startHotkey();

    // Last, because the window asks for the permissions, the account and whether the shortcuts are
    // registered, and all of these are settled only now.
    if (!Settings::onboardingDone.get())
        onboarding().show();
}

// Builds the first-run window on first use and keeps it, so later calls return the same one with
// its state. Code that only wants to know whether the window is open must test m_onboarding
// itself, as markDictated() does; calling this would create it. Whether the keyboard settings are
// offered is decided once, at that moment, and an empty function stands for not offered.
OnboardingWindow& AppDelegate::onboarding()
{
    if (!m_onboarding) {
        QPointer<AppDelegate> self(this);
        m_onboarding = std::make_unique<OnboardingWindow>(OnboardingWindow::Services{
            .account = m_accountState,
            .permissions = m_permissions,
            .loginItem = m_services.loginItem,
            .shortcutHint = [] { return StatusMenu::shortcutHint(); },
            .openShortcuts =
                [self] {
                    if (self)
                        self->m_settingsWindow.show(SettingsTab::shortcuts);
                },
            .accountView = [self](QWidget* parent) -> QWidget* {
                // The same kind of pane as in the settings window, over the same account state, so
                // a sign-in made in one is known to the other.
                return self ? new AccountPane(self->m_accountState, true, parent) : nullptr;
            },
            // The dictation shortcuts only: the command shortcut is not the practice's.
            .fnWarning = [] { return FnKeySetting::warns(Settings::shortcutBindings.get()); },
            .fnDescribe = [] { return FnKeySetting::describe(); },
            // Offered only where the desktop's keyboard settings are installed.
            .openKeyboardSettings = FnKeySetting::canOpenKeyboardSettings(m_services.permissions)
                                        ? std::function<void()>([self] {
                                              if (self)
                                                  FnKeySetting::openKeyboardSettings(
                                                      self->m_services.permissions);
                                          })
                                        : std::function<void()>(),
            .session = m_services.session,
            .shortcutsRegistered = [self] { return self && self->m_hotkey.isRunning(); },
            .gnomeKeybindings =
                m_services.keybindings && m_services.session.needsDesktopKeybindings(),
        });
    }
    return *m_onboarding;
}

// Leads to one place for signing in: the first-run window as long as the introduction is
// unfinished or still on screen, and the account pane of the settings otherwise. The handler of
// the sign-in link looks for the window to raise in the same two places.
void AppDelegate::openSignIn()
{
    if (!Settings::onboardingDone.get() || (m_onboarding && m_onboarding->isVisible()))
        onboarding().show(OnboardingModel::Step::signIn);
    else
        m_settingsWindow.show(SettingsTab::account);
}

void AppDelegate::markDictated()
{
    // Asking must not build the window: only one already on screen can show the mark.
    if (m_onboarding && m_onboarding->isVisible() &&
        m_onboarding->model.step() == OnboardingModel::Step::tryIt)
        m_onboarding->model.setDictated(true);
}

// Also run by the spoken command in transcriptHeard(), which has no path to give; the opener works
// out the current project itself. The variants below pass on a path, a root or a link to the same
// opener, so they share its questions and notices.
void AppDelegate::importProjectVocab()
{
    m_projectOpener.importCurrent();
}

void AppDelegate::importProjectVocab(const QString& path)
{
    m_projectOpener.importPath(path);
}

void AppDelegate::openProjectVocab(const std::optional<QString>& root)
{
    m_projectOpener.open(root);
}

void AppDelegate::openProjectVocabLink(const QString& rawURL)
{
    m_projectOpener.openLink(rawURL);
}

void AppDelegate::terminate()
{
    // First of all: the key monitor's thread calls into the shortcut monitor and the history,
    // which go before the monitor does. Stopped and joined, it calls nothing more.
    m_services.keyMonitor.stop();
    // After the monitor has stopped, no key press can start a recording that lowers the sound
    // again behind this restore.
    m_services.ducker.restore(true);
}

// Tries at once and, if that fails, keeps trying every hotkeyRetryMs milliseconds until it works.
// The permission can be granted while the application runs, so a failure at launch is not final.
void AppDelegate::startHotkey()
{
    if (tryStartHotkey())
        return;
    // A timer left from an earlier call goes first, or two would be trying side by side. Deleting
    // a null pointer does nothing, so the first call needs no check.
    delete m_hotkeyRetry;
    m_hotkeyRetry = new QTimer(this);
    m_hotkeyRetry->setInterval(m_services.hotkeyRetryMs);
    connect(m_hotkeyRetry, &QTimer::timeout, this, [this] {
        if (!tryStartHotkey())
            return;
        // This runs inside the timer's own signal, where deleting it directly would pull the
        // object from under its caller. The pointer is cleared as well, since a later
        // startHotkey() would otherwise delete the same timer again.
        m_hotkeyRetry->deleteLater();
        m_hotkeyRetry = nullptr;
        // Input monitoring is granted by now, so the attention mark may have lost its reason.
        updateIcon();
    });
    m_hotkeyRetry->start();
}

// The start is attempted only with the permission granted. False stands for both a missing
// permission and a failed start, and the retry treats them alike.
bool AppDelegate::tryStartHotkey()
{
    return m_permissions.inputMonitoringGranted() && m_hotkey.start();
}

// Arguments that are no links are passed over. Given an option, project link A, a sign-in link and
// project link B, it opens A and the sign-in link and skips B.
void AppDelegate::openLinks(const QStringList& arguments)
{
    // Of the project links handed over together, only the first is followed.
    bool projectLink = false;
    for (const QString& argument : arguments) {
        if (!UrlRouter::isLink(argument))
            continue;
        if (ProjectVocabLink::isLink(argument)) {
            if (projectLink)
                continue;
            projectLink = true;
        }
        m_links.open(argument);
    }
}

// Answers another start of the program while this one runs. With arguments it only follows the
// links among them and opens no window of its own. Without arguments the user is looking for the
// application, so a window comes up, unless the tray icon can be reached.
void AppDelegate::startedAgain(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        openLinks(arguments);
        return;
    }
    if (trayInReach())
        return;
    // A first-run window still on screen comes first, so that an unfinished introduction is not
    // covered by the settings.
    if (m_onboarding && m_onboarding->isVisible())
        m_onboarding->show();
    else
        m_settingsWindow.show();
}

// True only if the icon went to a host at launch and a host is registered now. A host that first
// appears after launch does not help, as the icon was not placed there: the answer stays false. If
// the host from launch goes away, the answer turns false, and true again when one returns.
bool AppDelegate::trayInReach() const
{
    return m_iconInHost && m_trayHosts && m_trayHosts->hostRegistered();
}

// While the tray is out of reach the settings window carries the status menu, so its entries stay
// available; once it is back in reach, the null pointer takes the menu away again. The signal
// reports only later changes, hence the direct call at the end.
void AppDelegate::followTrayHosts()
{
    const auto follow = [this] {
        m_settingsWindow.setStatusMenu(trayInReach() ? nullptr : &m_menu);
    };
    connect(m_trayHosts.get(), &TrayHostWatch::changed, this, follow);
    follow();
}

// Looks through the widgets of the settings window only; the account pane inside the first-run
// window is not found here. Null when the settings window does not exist yet or holds no such
// pane.
AccountPane* AppDelegate::accountPane() const
{
    QWidget* window = m_settingsWindow.window();
    return window ? window->findChild<AccountPane*>() : nullptr;
}

// The common way out for short messages: shown on the overlay for the given seconds and spoken as
// well, so a caller must not announce the same text again. Colour or icon may tell success from
// failure on screen, but the spoken text has to make it clear by itself.
void AppDelegate::notify(const QString& text, bool ok, double seconds)
{
    m_overlay.showNotice(text, ok, seconds);
    announce(m_services.announcer, text);
}

void AppDelegate::handOff(const QString& text, const std::optional<QString>& frontApp)
{
    // Read once, so the run and the notice about it agree even if the setting is changed in
    // between.
    const bool bypass = Settings::handoffBypass.get();
    QPointer<AppDelegate> self(this);
    // run() returns at once and tells whether the run was accepted; the result comes later through
    // the callback. By then this object may be gone, which is why the callback holds the guarded
    // pointer.
    const bool started =
        m_handoff.run(text, frontApp, bypass, std::nullopt, std::nullopt, {},
                      [self](const HandoffRunner::Result& result, double) {
                          if (!self)
                              return;
                          // The run is over: nobody waits for an answer any more.
                          self->m_approvals.clear();
                          using Kind = HandoffRunner::Result::Kind;
                          // Only a successful run shows the agent's own words. The other outcomes
                          // get fixed localized texts and count as failures.
                          switch (result.kind) {
                          case Kind::ok:
                              self->showHandoffResult(result.answer, true);
                              break;
                          case Kind::notFound:
                              self->showHandoffResult(localized("handoff.notFound"), false);
                              break;
                          case Kind::timedOut:
                              self->showHandoffResult(localized("handoff.timeout"), false);
                              break;
                          case Kind::failed:
                              self->showHandoffResult(localized("handoff.failed"), false);
                              break;
                          }
                      });
    // Every tool runs unapproved in bypass: the notice says so.
    const char* key = !started ? "handoff.busy"
                      : bypass ? "handoff.startedBypass"
                               : "handoff.started";
    // A refused start is checked first, so it reads as busy even with bypass on. The same flag
    // marks the notice as a failure.
    notify(localized(key), started, 2.0);
}

void AppDelegate::showHandoffResult(const QString& text, bool ok)
{
    using Kind = DictationFlow::Status::Kind;
    const Kind status = m_flow.status().kind;
    // The wait repeats: each call looks again and, if the flow is still busy, comes back a second
    // later. The timer belongs to this object, so a waiting answer is dropped when the object
    // goes.
    if (status == Kind::recording || status == Kind::processing) {
        // The pill is busy with the recording; the answer waits for it.
        QTimer::singleShot(1000, this, [this, text, ok] { showHandoffResult(text, ok); });
        return;
    }
    // A successful answer stays up for a time worked out from its text, so a long one can be read;
    // a failure message gets a fixed 2 seconds.
    notify(text, ok, ok ? Handoff::noticeDuration(text) : 2.0);
}

// Shows the question now or, while the flow is busy, a little later. The repeats carry a copy of
// the request, which may be out of date when they fire. That is why every call compares the id
// with the pending one before it shows anything.
void AppDelegate::showApprovalPrompt(const HandoffApprovals::Pending& request)
{
    const std::optional<HandoffApprovals::Pending>& pending = m_approvals.pending();
    if (!pending || pending->id != request.id)
        return; // answered, replaced or expired meanwhile
    using Kind = DictationFlow::Status::Kind;
    const Kind status = m_flow.status().kind;
    if (status == Kind::recording || status == Kind::processing) {
        // The pill is busy with the recording; the question waits for it.
        QTimer::singleShot(1000, this, [this, request] { showApprovalPrompt(request); });
        return;
    }
    // The seconds left until the request expires. With 12400 ms to go this is 12.4, and the
    // question is shown for just that long. From half a second downwards, including a deadline
    // already past, it is not shown, as nobody could answer in time.
    const double left = double(QDateTime::currentDateTimeUtc().msecsTo(request.deadline)) / 1000.0;
    if (left <= 0.5)
        return;
    const QString prompt = localized("handoff.askPrompt", Handoff::oneLine(request.summary, 60));
    if (m_approvalNotice) {
        // A question with its buttons; spoken as the pill's would be.
        m_approvalNotice->ask(request, prompt, left);
        // ask() does not pass through notify(), which would otherwise have spoken the question.
        announce(m_services.announcer, prompt);
        return;
    }
    notify(prompt, true, left);
}

// Takes what was said as the answer to the open question. With none open it does nothing, so
// callers need not worry about a question that expired a moment ago.
void AppDelegate::answerApproval(const QString& text)
{
    if (!m_approvals.pending())
        return;
    // A copy, because answering ends the pending request, and the repeated question below needs
    // its data more than two seconds later.
    const HandoffApprovals::Pending request = *m_approvals.pending();
    const std::optional<HandoffApproval::Answer> answer = HandoffApproval::spokenAnswer(text);
    if (!answer) {
        notify(localized("handoff.askAgain"), false, 2.0);
        // The notice that asks for another answer stays for 2.0 seconds, so after 2300 ms the
        // question follows 0.3 seconds behind it and does not cut it short. showApprovalPrompt()
        // then checks again that the request is still open.
        QTimer::singleShot(2300, this, [this, request] { showApprovalPrompt(request); });
        return;
    }
    m_approvals.answer(*answer);
    using Answer = HandoffApproval::Answer;
    const char* key = *answer == Answer::allow      ? "handoff.allowed"
                      : *answer == Answer::allowAll ? "handoff.allowedAll"
                                                    : "handoff.denied";
    // Both ways of allowing count as a success; only a refusal is marked otherwise.
    notify(localized(key), *answer != Answer::deny, 2.0);
}

// Serves the menu's entries and the notification's buttons. When the answer is not accepted there
// is no notice, as it would claim something that did not happen.
void AppDelegate::answerApprovalFromMenu(HandoffApproval::Answer answer)
{
    if (!m_approvals.answer(answer))
        return;
    const bool allowed = answer == HandoffApproval::Answer::allow;
    notify(localized(allowed ? "handoff.allowed" : "handoff.denied"), allowed, 2.0);
}

// One missing item is enough. The checks stop at the first that applies, so the permissions are
// asked one after another only while all before them are in order.
bool AppDelegate::needsAttention() const
{
    return m_flow.needsSignIn() || !m_permissions.microphoneAuthorized() ||
           !m_permissions.accessibilityTrusted() || !m_permissions.inputMonitoringGranted();
}

void AppDelegate::updateIcon()
{
    // The signals connected in the constructor can arrive before launch() has made the icon, and a
    // run without a tray icon has none at all.
    if (!m_tray)
        return;
    const DictationFlow::Status::Kind status = m_flow.status().kind;
    // The permissions are asked only where the look depends on them.
    StatusIcon::show(*m_tray, status,
                     status == DictationFlow::Status::Kind::idle && needsAttention());
}

// Builds the report as plain text, one fact to a line, with fixed English labels whatever the
// language of the interface. It is meant to be passed on, so a new line must keep to the same
// restraint: the app rules appear only as a number, and the last result only with its reason and
// time, not with what was dictated.
QString AppDelegate::diagnostics() const
{
    QStringList lines;
    lines << QStringLiteral("Parlora ") + Links::version();
    lines << m_services.osLine();
    // The language actually chosen for the interface comes first in the list; a question mark
    // stands for an empty list.
    const QStringList languages = stringsBundle().preferredLocalizations();
    lines << QStringLiteral("Language: ") +
                 (languages.isEmpty() ? QStringLiteral("?") : languages.first());
    // Never the password or user name a server URL may hold.
    lines << QStringLiteral("Server: ") + redactedUrl(Settings::serverURL.get()) +
                 (Settings::usesDefaultServer() ? QStringLiteral(" (default)")
                                                : QStringLiteral(" (custom)"));
    lines << QStringLiteral("Signed in: ") +
                 (m_accountState.signedIn() ? QStringLiteral("yes") : QStringLiteral("no"));
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    lines << QStringLiteral("Microphone: ") +
                 (m_permissions.microphoneAuthorized() ? QStringLiteral("authorized")
                                                       : QStringLiteral("denied")) +
                 QStringLiteral(", Accessibility: ") + flag(m_permissions.accessibilityTrusted()) +
                 QStringLiteral(", Input Monitoring: ") +
                 flag(m_permissions.inputMonitoringGranted());
    lines << QStringLiteral("Shortcut monitor: ") +
                 (m_hotkey.isRunning() ? QStringLiteral("running") : QStringLiteral("off"));
    QStringList bindings;
    for (const ShortcutBinding& binding : Settings::shortcutBindings.get())
        bindings << bindingLine(binding);
    lines << QStringLiteral("Shortcuts: ") + bindings.join(QStringLiteral(", "));
    const auto command = Settings::commandShortcut.get();
    // A dash stands for a value that is not there, here and in the lines on the last result and
    // the last error, so each line is always present.
    lines << QStringLiteral("Command shortcut: ") +
                 (command ? bindingLine(*command) : QStringLiteral("-"));
    lines << QStringLiteral("Auto mode: ") +
                 (Settings::autoModeEnabled.get() ? QStringLiteral("on") : QStringLiteral("off")) +
                 QStringLiteral(", manual mode: ") + toRaw(Settings::manualMode.get()) +
                 QStringLiteral(", app rules: ") +
                 QString::number(Settings::appModeOverrides.get().size());
    lines << QStringLiteral("Clean up: ") +
                 (Settings::polishEnabled.get() ? QStringLiteral("on") : QStringLiteral("off"));
    lines << QStringLiteral("Diagnostic recording: ") + (Settings::diagnosticRecording.get()
                                                             ? QStringLiteral("on")
                                                             : QStringLiteral("off"));
    lines << QStringLiteral("Network: ") + (m_services.network.satisfied()
                                                ? QStringLiteral("online")
                                                : QStringLiteral("offline"));
    // The time is optional even when there is a result, so it has a dash of its own: a result
    // without it reads as its reason followed by totalMs=-.
    if (const std::optional<FinalResult>& result = m_flow.lastResult())
        lines << QStringLiteral("Last result: reason=") + result->reason +
                     QStringLiteral(" totalMs=") +
                     (result->totalMs ? QString::number(*result->totalMs) : QStringLiteral("-"));
    else
        lines << QStringLiteral("Last result: -");
    lines << QStringLiteral("Last error: ") +
                 m_flow.lastFailureDetail().value_or(QStringLiteral("-"));
    return lines.join(u'\n');
}

// One call starts a session and the next one ends it. For that the second call must present the
// same binding as the first, so the two ids are made once per run and kept; a fresh id on each
// call would look like a different shortcut every time.
void AppDelegate::toggleFromDesktop(SessionKind kind)
{
    // A toggle binding of its own, so the limit's tick ends the recording; the keys are the
    // desktop's and unknown here. The id only tells it apart from the user's bindings.
    static const QUuid dictationId = QUuid::createUuid();
    static const QUuid commandId = QUuid::createUuid();
    const ShortcutBinding binding{kind == SessionKind::command ? commandId : dictationId,
                                  Shortcut(), TriggerMode::toggle};
    m_hotkey.toggle(binding, kind);
}

void AppDelegate::revertLastFromDesktop()
{
    // The revert shortcut's own action: the history's last insertion back to its raw text.
    if (m_services.lastInsertion)
        m_services.lastInsertion->revertLast();
}

// ---- command sessions

// A session whose transcript answered the agent or ran a local command but whose result never
// came (the connection dropped) must not swallow the next session's command.
void AppDelegate::recordingStarted()
{
    // Both marks belong to a single session and are cleared at its start.
    m_approvalAnswered = false;
    m_localCommand.reset();
}

// Comes before commandDone() in a session and may settle the matter already. It then leaves a
// mark, so that the result arriving later is not acted on a second time. An open question goes
// first: while one waits, the text is taken as its answer and not matched against the local
// commands.
void AppDelegate::transcriptHeard(const QString& text)
{
    if (m_approvals.pending()) {
        // Needed because the answer closes the question: when the result arrives, pending() alone
        // would no longer show that this session was spent on it.
        m_approvalAnswered = true;
        answerApproval(text);
        return;
    }
    const std::optional<LocalCommand> command = LocalCommand::match(text);
    if (!command)
        return;
    // Marked before the command runs, so the session's result is swallowed however the command
    // turns out.
    m_localCommand = command;
    switch (command->value) {
    case LocalCommand::importProjectVocab:
        importProjectVocab();
        break;
    }
}

// Decides who deals with the result; the first match wins. An empty return means that the notice
// is given elsewhere or none is due, and only carryOut() produces one for the caller to show.
// Suppose a question was open and the transcript answered it: the question is gone, the mark is
// set, and the first check ends the session here. Without that check the same words would go on to
// be carried out as a command.
std::optional<CommandPort::Notice> AppDelegate::commandDone(const CommandResult& result)
{
    // A result without a time is logged as -1.
    qCInfo(logApp).noquote() << QStringLiteral("명령 %1 totalMs=%2")
                                    .arg(CommandRules::describe(result.action))
                                    .arg(result.totalMs.value_or(-1));

    // A transcript of this session answered the agent's question: the command only ends it.
    if (m_approvalAnswered) {
        // Used up by this one result, so the next session is judged afresh.
        m_approvalAnswered = false;
        return std::nullopt;
    }
    // A command said while the agent waits is the answer.
    if (m_approvals.pending()) {
        // Reached when no transcript was heard before the result, so the raw text of the result
        // has to serve as the answer.
        answerApproval(result.raw);
        m_approvalAnswered = false;
        return std::nullopt;
    }
    // The transcript's local command ran when it was heard: the result only ends the session.
    if (m_localCommand) {
        m_localCommand.reset();
        return std::nullopt;
    }

    // Revert and undo go straight to the history, which tells how they went itself.
    if (LastInsertionControl* control = m_services.lastInsertion) {
        if (result.action.is<CommandAction::RevertLast>()) {
            control->revertLast();
            return std::nullopt;
        }
        if (result.action.is<CommandAction::UndoEdit>()) {
            control->undoEdit();
            return std::nullopt;
        }
    }

    // An instruction the gateway does not know goes to the coding agent, which tells its own
    // notices.
    if (Handoff::shouldHandOff(result, Settings::handoffEnabled.get())) {
        // The application the recording was made in, not the one in front now: the user may have
        // moved on while the result was on its way.
        const std::optional<FrontApp>& app = m_flow.recordingApp();
        handOff(result.raw, app ? std::optional<QString>(app->name) : std::nullopt);
        return std::nullopt;
    }

    return carryOut(result);
}

// Carries out what is left and returns the text of the notice with its success flag. Each step
// either returns or leaves the action to the next, so an action no step knows ends at the bottom
// as unknown, quoting what was said.
CommandPort::Notice AppDelegate::carryOut(const CommandResult& result)
{
    using A = CommandAction;
    const A& action = result.action;
    // Read once, so the check for accessibility and the command itself go by the same value.
    const bool enterEnabled = Settings::enterCommandEnabled.get();
    if (CommandRules::needsAccessibility(action, enterEnabled) &&
        !m_permissions.accessibilityTrusted()) {
        // Even when the switch succeeds the command is not carried out in this call; the notice
        // says that accessibility is on now, marked as not done, and the command has to be given
        // again.
        if (askForAccessibility())
            return {localized("cmd.axSwitchedOn"), false};
        return {localized("cmd.axOff"), false};
    }

    const std::optional<LastInsertionCommands::Outcome> outcome =
        LastInsertionCommands::run(action, m_services.lastInsertion, enterEnabled,
                                   [this] { m_inserter.sendKey(keyReturn, 0); });
    // No outcome means that the action does not concern the last insertion, and the steps below
    // get their turn.
    if (outcome)
        return {lastInsertionMessage(action, *outcome),
                *outcome == LastInsertionCommands::Outcome::done};

    if (const auto* polish = action.get<A::SetPolish>()) {
        Settings::polishEnabled.set(polish->on);
        m_settingsWindow.prefs.reload(); // the General pane shows what was said
        return {localized(polish->on ? "cmdx.polishOn" : "cmdx.polishOff"), true};
    }
    if (action.is<A::InsertNewline>())
        return insertNewline();
    // The mode is applied for the application the recording was made in, as a rule for it may be
    // what the user meant.
    if (action.is<A::SetMode>() || action.is<A::SetAutoMode>())
        return {applyMode(action, m_flow.recordingApp()), true};
    return {localized("cmd.unknown", result.raw), false};
}

CommandPort::Notice AppDelegate::insertNewline()
{
    // Checked before anything is changed, so with a password field in focus neither the clipboard
    // nor the insertion record is touched.
    if (secureInputOn())
        return {localized("hist.secureSkipped"), false};
    // A dictation that follows into the same application, where the caret cannot be read,
    // starts the new line without a space.
    if (const std::optional<RunningApp> front = m_services.frontApp.frontmostApplication();
        front && front->pid != 0)
        m_inserter.lastInsert = TextInserter::LastInsert{qint32(front->pid), false};
    m_inserter.paste(QStringLiteral("\n"));
    return {localized("cmdx.newline"), true};
}

// A password field has the focus: what stands for secure input on this desktop.
bool AppDelegate::secureInputOn() const
{
    // Both calls share one deadline, so the whole check is bounded by a single time limit and not
    // by one for each call. No focused element counts as no secure input.
    Accessibility& a11y = m_services.accessibility;
    const QDeadlineTimer deadline = Accessibility::callDeadline();
    const std::optional<AccessibleRef> focused = a11y.focusedElement(deadline);
    return focused && a11y.role(*focused, deadline) == Accessibility::Role::passwordText;
}

// Every command that finds accessibility off asks for it here, and only here. As with a
// dictation, the first time in a run the application switches it on itself (no Linux settings
// page has that switch); true when it is on now. Otherwise the settings page opens.
bool AppDelegate::askForAccessibility()
{
    // The first condition keeps a second attempt from being made in the same run. If the first
    // attempt fails, the settings page opens in the same call.
    if (!m_permissions.triedAccessibilitySwitch() && m_permissions.switchAccessibilityOn())
        return true;
    m_permissions.openSettings(Permissions::Pane::accessibility);
    return false;
}

// Reads the mode settings as a whole, lets the rules change them and writes them back, then words
// the message from the changed copy. Used by spoken commands and by the menu. Without a known
// application the rules get no id, so the change cannot be tied to one.
QString AppDelegate::applyMode(const CommandAction& action, const std::optional<FrontApp>& app)
{
    using A = CommandAction;
    ModeSettings settings = Settings::modeSettings();
    ModeRules::apply(action, app ? std::optional(app->bundleID) : std::nullopt, settings);
    Settings::setModeSettings(settings);
    m_settingsWindow.modes.reload(); // the Modes pane shows the new mode or rule

    if (const auto* autoMode = action.get<A::SetAutoMode>())
        return autoMode->on
                   ? localized("cmd.autoOn")
                   : localized("cmd.autoOff", DictationFlow::modeName(settings.manualMode));
    if (const auto* setMode = action.get<A::SetMode>()) {
        const QString mode = DictationFlow::modeName(setMode->mode);
        // The message names the application only if automatic mode is on and an application is
        // known. With automatic mode off, the same command is confirmed by the name of the mode
        // alone.
        if (settings.autoModeEnabled && app)
            return localized("cmd.setModeApp", app->name, mode);
        return localized("cmd.setMode", mode);
    }
    // Other actions get an empty message; carryOut() passes only the two handled above.
    return {};
}

// The core picks the key from action and outcome; only the wording in the user's language is added
// here.
QString AppDelegate::lastInsertionMessage(const CommandAction& action,
                                          LastInsertionCommands::Outcome outcome)
{
    return localized(CommandRules::lastInsertionKey(action, outcome));
}
