#pragma once
// The tray's menu, rebuilt from the current state each time it opens and whenever that state
// changes (a tray host that reads the menu over D-Bus may show its last copy without asking
// for an update first): the status line, the permissions still missing, the last result (and
// its raw text where it differs) and the history, the modes of the last application in front,
// clean-up, the account, help, About and Quit. Closing it clears an error on show. GUI thread.
#include "app/settings/SettingsTab.h"
#include "app/shell/AppUpdater.h"
#include "core/handoff/HandoffApproval.h"
#include "core/protocol/Protocol.h"
#include "core/shortcuts/Shortcut.h"
#include "platform/FrontApp.h"

#include <QMenu>
#include <QString>

#include <functional>
#include <optional>

class AccountState;
class DictationFlow;
class HistoryPort;
class Pasteboard;
class Permissions;
class QSystemTrayIcon;

class StatusMenu : public QMenu
{
    Q_OBJECT
public:
    // Every reference outlives the menu; `history` is null when no history is kept.
    StatusMenu(DictationFlow& flow, AccountState& account, Permissions& permissions,
               HistoryPort* history, Pasteboard& clipboard, FrontAppMonitor& frontApp,
               QWidget* parent = nullptr);

    void rebuild();
    // The tray icon's menu, opened by the context click and by a plain click on the icon.
    void attachTo(QSystemTrayIcon& tray);
    // Once at launch: from then on the mode items follow the last application in front other
    // than this one.
    void followFrontApplication();
    const std::optional<FrontApp>& lastExternalApp() const { return m_lastExternalApp; }

    // The settings item: opens the settings window, at the pane last shown (no tab given).
    std::function<void(std::optional<SettingsTab>)> onOpenSettings;
    // The number of vocabulary suggestions now; the suggestions item opens the Dictionary
    // pane while there are some and one more term fits the common list. Unset: no item.
    std::function<qsizetype()> suggestionCount;
    // After the clean-up item changed the setting, for views that show it.
    std::function<void()> onCleanupChanged;
    // The Help submenu's welcome item: the first-run window at its first page.
    std::function<void()> onShowOnboarding;

    // While the coding agent waits for an approval the menu shows what it asks (the summary of
    // the tool call, when it has one) and offers allow and deny, which answer it. Answers
    // none while no question waits.
    std::function<std::optional<QString>()> pendingApproval;
    std::function<void(HandoffApproval::Answer)> onApprovalAnswer;
    // The question waiting changed (arrived, answered, expired): a rebuild follows, so a tray
    // host that reads the menu over D-Bus shows the answers while they count.
    void approvalChanged() { scheduleRebuild(); }

    // The dictation shortcuts as the idle status line names them.
    static QString shortcutHint();

    // The shortcuts the desktop would not take (a Wayland session's portal); a warning that
    // leads to the Shortcuts pane while there are some. Unset: none.
    std::function<QList<Shortcut>()> refusedShortcuts;
    void refusedShortcutsChanged() { scheduleRebuild(); }

    // The sign-in and account items: opens the account pane.
    std::function<void()> onOpenAccount;
    // The "cancel recording" item, shown while a recording runs: where no Escape reaches
    // us (a GNOME keybinding started it), this is how a recording is abandoned.
    std::function<void()> onCancelRecording;

    // Carries out the mode items as the spoken mode commands are (the delegate's); the
    // confirmation it answers is not shown.
    std::function<QString(const CommandAction&, const std::optional<FrontApp>&)> applyMode;

Q_SIGNALS:
    // After each rebuild; the permissions it read may change the tray's look.
    void rebuilt();

private:
    // A rebuild once the current event is handled: the change may come from one of this
    // menu's own items, which must outlive its triggered signal.
    void scheduleRebuild();
    QString recordingHint() const;
    QString idleHint() const;
    QString headerText() const;
    void copyLastText();
    void copyLastRaw();
    void copy(const std::optional<QString>& text);
    void showAbout();

    DictationFlow& m_flow;
    AccountState& m_account;
    Permissions& m_permissions;
    HistoryPort* m_history;
    Pasteboard& m_clipboard;
    FrontAppMonitor& m_frontApp;
    AppUpdater m_updater;
    std::optional<FrontApp> m_lastExternalApp;
    bool m_rebuildScheduled = false;
};
