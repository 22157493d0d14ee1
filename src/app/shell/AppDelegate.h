#pragma once
// The running tray application: owns every long-lived object, wires them together at launch
// (the shortcut monitor to the dictation flow, the flow to the tray and its menu) and writes
// the diagnostics report. GUI thread only.
#include "app/account/AccountActions.h"
#include "app/account/AccountState.h"
#include "app/account/WebLogin.h"
#include "app/dictation/AccountPort.h"
#include "app/dictation/CapturePort.h"
#include "app/dictation/CommandPort.h"
#include "app/dictation/DictationFlow.h"
#include "app/dictation/DuckingPort.h"
#include "app/dictation/HistoryPort.h"
#include "app/dictation/HotkeyMonitor.h"
#include "app/dictation/NetworkPort.h"
#include "app/dictation/OverlayPort.h"
#include "app/dictation/TextInserter.h"
#include "app/dictionary/ProjectSources.h"
#include "app/handoff/HandoffApprovals.h"
#include "app/handoff/HandoffRunner.h"
#include "app/menu/StatusMenu.h"
#include "app/menu/TrayHostWatch.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/projects/ProjectServices.h"
#include "app/projects/ProjectVocabOpener.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/Permissions.h"
#include "app/shell/UrlRouter.h"
#include "core/text/LastInsertionCommands.h"
#include "core/text/LastInsertionControl.h"
#include "core/text/LocalCommand.h"
#include "platform/Announcer.h"
#include "platform/DesktopSession.h"
#include "platform/FrontApp.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppNames;
class AudioDevices;
class DesktopKeybindings;
class DiagnosticFolder;
class HistoryController;
class LoginItem;
class QSystemTrayIcon;
class KeyMonitor;
class KeySender;
class Pasteboard;
class SystemPermissions;
class AccountPane;
class ApprovalNotification;
class DesktopNotifications;
class SpellChecker;
class ShortcutCapture;
class UserActivity;

// What the application is given to run with; every reference outlives the delegate.
struct AppServices
{
    KeyMonitor& keyMonitor;
    Pasteboard& clipboard;
    Pasteboard* selection; // the primary selection; null where there is none
    KeySender& keys;
    // The keyboard a Wayland desktop lends for the keys above, asked for at the first
    // dictation that needs it; null where keys need nobody's leave (X11).
    RemoteKeyboard* keyboard = nullptr;
    Accessibility& accessibility;
    FrontAppMonitor& frontApp;
    SystemPermissions& permissions;
    Announcer& announcer;
    CapturePort& audio;
    OverlayPort& overlay;
    HistoryPort* history; // null: no history is kept
    // The last insertion as commands reach it (the history); null: nothing can be edited.
    LastInsertionControl* lastInsertion = nullptr;
    // Where the keyboard cannot be watched (a Wayland session), the signs of the user typing
    // elsewhere that clear the spacing memory; null: the key monitor's keys do.
    UserActivity* userActivity = nullptr;
    DuckingPort& ducker;
    NetworkPort& network;
    // Builds the account manager at launch, keeping the tokens of the keyring item that
    // belongs to the server in use then. Null: no account service (never signed in).
    std::function<std::unique_ptr<AccountPort>(bool usesDefaultServer)> makeAccount = {};

    // Opens a web page in the user's browser; QDesktopServices::openUrl (xdg-open) when not
    // set.
    std::function<bool(const QUrl&)> openURL = {};
    // Asks whether to delete the account and answers; a warning dialog when not set.
    std::function<void(std::function<void(bool)>)> confirmDeletion = {};
    // For the settings window; each may be null (no devices listed, no login item, no
    // History pane). Without a diagnostics folder the delegate keeps its own in the default
    // place.
    AudioDevices* audioDevices = nullptr;
    LoginItem* loginItem = nullptr;
    HistoryController* historyController = nullptr;
    DiagnosticFolder* diagnostics = nullptr;
    AppNames* appNames = nullptr; // null: mode rules show bundle identifiers
    // The project vocabulary: where it looks for folders and what it runs.
    ProjectServices::Config projects = {};
    // The common-word test of project scans, used off the GUI thread one scan at a time;
    // null: no word is common.
    SpellChecker* spellChecker = nullptr;
    // An accessibility connection of the project thread's own, for the document probe;
    // null: documents are never asked.
    Accessibility* documents = nullptr;
    // The import's folder dialog and the question before a linked folder is imported; the
    // real dialogs when not set.
    std::function<std::optional<QString>()> pickProjectFolder = {};
    std::function<void(const QString& root, std::function<void(bool)> answer)>
        confirmProjectImport = {};

    // The session the application runs in; what the shortcut and overlay texts say follows it.
    DesktopSession session = {};
    // The desktop's notifications, which carry the pill's messages and the agent's question
    // where no pill can be shown (a GNOME Wayland session); null: none there.
    DesktopNotifications* notifications = nullptr;
    // GNOME's custom keybindings, offered in the Shortcuts pane where the session needs them
    // (DesktopSession::needsDesktopKeybindings); null: never offered. They run this program
    // (`executable`, this process's own when empty) with --toggle and its kin.
    DesktopKeybindings* keybindings = nullptr;
    QString executable = {};
    bool trayIcon = true;                 // tests run without one
    int errorResetMs = 30000;             // an error status returns to idle after this
    int resultTimeoutMs = 30000;          // a result not come this long after the stop fails
    int hotkeyRetryMs = 2000;             // the shortcut monitor's start is retried this often
    std::function<void()> beep = {};      // QApplication::beep when not set
    std::function<QString()> osLine = {}; // the report's second line; the distribution by default
    // Where hand-offs find the coding agent and how long they wait.
    HandoffRunner::Config handoff = HandoffRunner::Config::system();
    // The approval server whose requests count: this program's own executable when empty.
    QString approvalServer = {};
};

class AppDelegate : public QObject, private CommandPort
{
    Q_OBJECT
public:
    explicit AppDelegate(AppServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence: tray icon and menu, network monitor, account, callbacks, the
    // front application, a volume left lowered by a crash, the shortcut monitor.
    void launch();
    // Only a ducked volume needs putting back; everything else is saved as it changes.
    void terminate();

    // Links of the application's scheme among arguments handed over by a later start (or
    // given to this one): "parlora://auth" goes to the sign-in waiting for it.
    void openLinks(const QStringList& arguments);
    // What a desktop keybinding hands over (`ombrix --toggle`, `--command-toggle`): starts a
    // toggle recording of `kind`, or stops the one under way; the toggle limit holds.
    void toggleFromDesktop(SessionKind kind);
    // `ombrix --revert-last`: the revert shortcut's action.
    void revertLastFromDesktop();
    // What a later start handed over: its links, as above. A start with no arguments at all
    // (the application grid, the command line) is the user looking for the application:
    // while no panel shows the tray icon (trayInReach()) it opens the settings window, which
    // then carries the tray's menu (the first-run window is brought forward instead while it
    // is on screen). With the icon in a panel it changes nothing.
    void startedAgain(const QStringList& arguments);
    // The tray icon is in a panel: a StatusNotifier host is registered now, and one was when
    // the icon was made (the toolkit sends the icon to a host only when one is there then,
    // and keeps it there when that panel restarts). False without a tray icon.
    bool trayInReach() const;
    // A sign-in request: the first-run window at its sign-in page while onboarding is not
    // done or that window is on screen, else the settings window at its Account tab.
    void openSignIn();
    // The Account tab's pane; null until the settings window was first shown.
    AccountPane* accountPane() const;

    bool needsAttention() const;
    QString diagnostics() const;
    DictationFlow& flow() { return m_flow; }
    StatusMenu* statusMenu() { return &m_menu; }
    AccountState& accountState() { return m_accountState; }
    HotkeyMonitor& hotkey() { return m_hotkey; }
    SettingsWindow& settingsWindow() { return m_settingsWindow; }
    // The first-run window's controller, built on first use and kept for the run.
    OnboardingWindow& onboarding();
    TextInserter& inserter() { return m_inserter; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // Whether a StatusNotifier host is registered; null until launch.
    TrayHostWatch* trayHosts() const { return m_trayHosts.get(); }
    ProjectServices& projects() { return m_projects; }

    // The vocabulary of the project in front (the spoken import command, a link without a
    // path), of a given folder, and of a root once found.
    void importProjectVocab();
    void importProjectVocab(const QString& path);
    void openProjectVocab(const std::optional<QString>& root);
    // A "parlora://project-vocab" link.
    void openProjectVocabLink(const QString& rawURL);

    // Carries out a mode command, spoken or chosen in the menu, for the application given
    // (auto mode on: a rule for it) and answers the confirmation; "" for other actions.
    QString applyMode(const CommandAction& action, const std::optional<FrontApp>& app);
    // The text that tells how a last-insertion command went.
    static QString lastInsertionMessage(const CommandAction& action,
                                        LastInsertionCommands::Outcome outcome);
    // Hands an instruction to the coding agent (bypass as the settings say) and tells whether
    // it started; the answer, or why there is none, follows as a notice. frontApp: the name
    // of the application in front when the recording began.
    void handOff(const QString& text, const std::optional<QString>& frontApp);
    // The hand-off's outcome as a notice, once no recording or processing is under way: an
    // answer stays on screen by its length, a failure for 2 s.
    void showHandoffResult(const QString& text, bool ok);

private:
    // CommandPort: the results of command sessions, and their transcripts, which answer a
    // pending tool approval or hold a local command.
    void recordingStarted() override;
    void transcriptHeard(const QString& text) override;
    std::optional<Notice> commandDone(const CommandResult& result) override;
    Notice carryOut(const CommandResult& result);
    Notice insertNewline();
    bool secureInputOn() const;
    bool askForAccessibility();
    // A dictation inserted: the practice page, when on screen, shows its success.
    void markDictated();

    void startHotkey();
    bool tryStartHotkey();
    void updateIcon();
    // The settings window carries the tray's menu while no panel shows the icon.
    void followTrayHosts();
    void notify(const QString& text, bool ok, double seconds);

    // The agent's question, shown and announced for the time it has left once no recording
    // runs; nothing when it is no longer the pending one.
    void showApprovalPrompt(const HandoffApprovals::Pending& request);
    // A spoken reply to the pending question; one not understood asks again.
    void answerApproval(const QString& text);
    void answerApprovalFromMenu(HandoffApproval::Answer answer);

    AppServices m_services;
    std::unique_ptr<DiagnosticFolder> m_ownDiagnostics; // when none was given
    DiagnosticFolder& m_diagnostics;
    // The application's one capture of a shortcut: the history controller's, which the
    // Shortcuts pane's store shares; the delegate's own without a history controller.
    std::unique_ptr<ShortcutCapture> m_ownCapture;
    ShortcutCapture& m_capture;
    // Where the session shows no pill, what stands in for it; null elsewhere. m_overlay is
    // the one every part of the application shows its messages on.
    std::unique_ptr<OverlayPort> m_pillless;
    OverlayPort& m_overlay;
    QSystemTrayIcon* m_tray = nullptr;
    HotkeyMonitor m_hotkey;
    AccountState m_accountState;
    WebLogin m_webLogin;
    UrlRouter m_links;
    SettingsWindow m_settingsWindow;
    Permissions m_permissions;
    TextInserter m_inserter;
    ProjectServices m_projects;
    ProjectVocabOpener m_projectOpener;
    // The Dictionary tab's view of the project vocabulary above.
    VocabImportSource m_dictionaryImport;
    VocabSuggestionsSource m_dictionarySuggestions;
    ProjectContextLists m_dictionaryProjects;
    // A command the current command session's transcript held, carried out when heard; the
    // session's result then only ends it.
    std::optional<LocalCommand> m_localCommand;
    DictationFlow m_flow;
    StatusMenu m_menu;
    QTimer* m_hotkeyRetry = nullptr;
    HandoffRunner m_handoff; // the one runner: a second hand-off waits for the first
    HandoffApprovals m_approvals;
    // The question as a notification where no pill shows it; null elsewhere.
    std::unique_ptr<ApprovalNotification> m_approvalNotice;
    // A transcript of the current command session answered the pending approval: its result
    // only ends the session.
    bool m_approvalAnswered = false;
    // Built at launch. Declared after the flow so that it goes first: destroying it cancels
    // the questions still out, whose answers the flow must still be there to drop.
    std::unique_ptr<AccountPort> m_account;
    std::unique_ptr<AccountActions> m_accountActions;
    std::unique_ptr<OnboardingWindow> m_onboarding; // null until first needed
    std::unique_ptr<TrayHostWatch> m_trayHosts;     // built at launch
    bool m_iconInHost = false; // a host was registered when the tray icon was made
};
