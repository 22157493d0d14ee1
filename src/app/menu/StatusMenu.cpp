// The tray menu's items, their actions and the About box.
#include "app/menu/StatusMenu.h"

#include "app/account/AccountState.h"
#include "app/dictation/DictationFlow.h"
#include "app/dictation/HistoryPort.h"
#include "app/settings/FnKeySetting.h"
#include "app/shell/Links.h"
#include "app/shell/Permissions.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/handoff/Handoff.h"
#include "core/modes/ModeRules.h"
#include "core/settings/Settings.h"
#include "core/text/UserVocab.h"
#include "platform/Pasteboard.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

constexpr qsizetype approvalSummaryLength = 60; // as the prompt shows it

// A line of text rather than a command. The action is returned so that a caller can give it an
// object name.
QAction* addDisabled(QMenu& menu, const QString& title)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(false);
    return action;
}

} // namespace

StatusMenu::StatusMenu(DictationFlow& flow, AccountState& account, Permissions& permissions,
                       HistoryPort* history, Pasteboard& clipboard, FrontAppMonitor& frontApp,
                       QWidget* parent)
    : QMenu(parent)
    , m_flow(flow)
    , m_account(account)
    , m_permissions(permissions)
    , m_history(history)
    , m_clipboard(clipboard)
    , m_frontApp(frontApp)
{
    // Opening the menu rebuilds it at once, so it shows the current state even if a scheduled
    // rebuild has not run yet.
    connect(this, &QMenu::aboutToShow, this, &StatusMenu::rebuild);
    // An error stays in the header until the menu has been shown and closed.
    connect(this, &QMenu::aboutToHide, &m_flow, &DictationFlow::clearError);
    // The status, the last result, the history and the account change with the flow's status;
    // the modes and clean-up change through this menu's own items.
    connect(&m_flow, &DictationFlow::statusChanged, this, &StatusMenu::scheduleRebuild);
    // Must stay deferred: rebuild deletes the menu's actions, and here one of them is still in the
    // middle of reporting its click.
    connect(this, &QMenu::triggered, this, &StatusMenu::scheduleRebuild);
    // The account also changes on its own (a sign-in, a keyring that did not keep it).
    connect(&m_account, &AccountState::changed, this, &StatusMenu::scheduleRebuild);
}

// Merges a burst of changes into one rebuild. A click that also changes the flow's status asks
// twice, but the second request finds the flag set and returns.
void StatusMenu::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // A zero timer fires after the current signal handlers have returned. With the menu as its
    // context, it is dropped if the menu is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // If the menu was opened in the meantime, that rebuild cleared the flag and there is
        // nothing left to do here.
        if (m_rebuildScheduled)
            rebuild();
    });
}

void StatusMenu::attachTo(QSystemTrayIcon& tray)
{
    // The tray icon does not take ownership, so the menu has to stay alive as long as the icon
    // uses it.
    tray.setContextMenu(this);
    // A tray host reports a plain click on the icon as Trigger; the status item opens its
    // menu on a click.
    connect(&tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The visibility check keeps a click from popping up a menu that is already open.
                if (reason == QSystemTrayIcon::Trigger && !isVisible())
                    popup(QCursor::pos());
            });
}

// Takes the application in front now as a starting point, then follows activations. Meant to be
// called once, as a second call would connect a second handler.
void StatusMenu::followFrontApplication()
{
    if (const auto front = m_frontApp.frontmostApplication())
        m_lastExternalApp = FrontApp::from(*front);
    connect(&m_frontApp, &FrontAppMonitor::applicationActivated, this,
            [this](const RunningApp& app) {
                // An activation that FrontApp::from turns into nothing leaves the previous
                // application in place, so the mode items keep referring to that one.
                if (const auto front = FrontApp::from(app)) {
                    m_lastExternalApp = front;
                    scheduleRebuild();
                }
            });
}

// Joins one part for each binding with a middle dot, for instance a hold shortcut followed by a
// toggle shortcut.
QString StatusMenu::shortcutHint()
{
    const QList<ShortcutBinding> bindings = Settings::shortcutBindings.get();
    if (bindings.isEmpty())
        return localized("status.noShortcuts");
    QStringList parts;
    for (const ShortcutBinding& binding : bindings)
        parts << localized(binding.mode == TriggerMode::hold ? "status.hold" : "status.toggle",
                           binding.shortcut.label(false));
    return parts.join(QStringLiteral(" · "));
}

// Names the shortcut only for a toggle, where the user has to press it again to stop; a hold
// recording gets a fixed text.
QString StatusMenu::recordingHint() const
{
    const std::optional<ShortcutBinding>& binding = m_flow.recordingBinding();
    if (!binding)
        return localized("status.recording");
    // A toggle handed over by the desktop's keybinding carries no shortcut of ours to name.
    if (binding->mode == TriggerMode::toggle && binding->shortcut == Shortcut())
        return localized("status.recording");
    if (binding->mode == TriggerMode::toggle)
        return localized("status.recordingToggle", binding->shortcut.label(false));
    return localized("status.recordingHold");
}

QString StatusMenu::idleHint() const
{
    // Checked here although shortcutHint checks it too: otherwise its "no shortcuts" text would be
    // wrapped inside the "ready" text.
    if (Settings::shortcutBindings.get().isEmpty())
        return localized("status.noShortcuts");
    return localized("status.ready", shortcutHint());
}

QString StatusMenu::headerText() const
{
    using Kind = DictationFlow::Status::Kind;
    const DictationFlow::Status& status = m_flow.status();
    switch (status.kind) {
    case Kind::recording:
        return recordingHint();
    case Kind::processing:
        return localized("status.processing");
    case Kind::error:
        return status.text;
    case Kind::idle:
        break;
    }
    // Reached only when idle, so a missing sign-in takes the place of the shortcut hint but does
    // not hide a recording, a running job or an error.
    return m_flow.needsSignIn() ? localized("status.signInNeeded") : idleHint();
}

// Builds the whole menu anew from the current state. clear() deletes the old actions, so this must
// not be called directly from an item's handler; scheduleRebuild is the way in from there.
void StatusMenu::rebuild()
{
    // Reset before the work starts, so a change that arrives while the items are being built can
    // schedule another pass.
    m_rebuildScheduled = false;
    clear();
    addDisabled(*this, headerText());
    if (m_flow.status().kind == DictationFlow::Status::Kind::recording && onCancelRecording) {
        QAction* cancel = addAction(localized("menu.cancelRecording"));
        cancel->setObjectName(QStringLiteral("cancelRecording"));
        // The callback is tested again at the click, because the item stays in the menu after the
        // check above and the callback may have been taken away by then.
        connect(cancel, &QAction::triggered, this, [this] {
            if (onCancelRecording)
                onCancelRecording();
        });
    }

    // No value means nothing waits for an answer. An empty string still means a pending question:
    // the summary line is left out but both answers are offered.
    if (const std::optional<QString> question =
            pendingApproval ? pendingApproval() : std::nullopt) {
        addSeparator();
        // What the answer lets run, cut as the prompt cuts it; the items' titles are fixed.
        if (!question->isEmpty())
            addDisabled(*this, Handoff::oneLine(*question, approvalSummaryLength))
                ->setObjectName(QStringLiteral("handoffSummary"));
        const auto answerItem = [this](const char* name, const char* key,
                                       HandoffApproval::Answer answer) {
            QAction* item = addAction(localized(key));
            item->setObjectName(QLatin1String(name));
            // The answer is captured by value, since the handler runs long after this local helper
            // has gone.
            connect(item, &QAction::triggered, this, [this, answer] {
                if (onApprovalAnswer)
                    onApprovalAnswer(answer);
            });
        };
        answerItem("handoffAllow", "menu.handoffAllow", HandoffApproval::Answer::allow);
        answerItem("handoffDeny", "menu.handoffDeny", HandoffApproval::Answer::deny);
    }

    // These flags are true when something is missing, the reverse of what the permission calls
    // return.
    const bool mic = !m_permissions.microphoneAuthorized();
    const bool ax = !m_permissions.accessibilityTrusted();
    const bool input = !m_permissions.inputMonitoringGranted();
    const bool fn = FnKeySetting::warns(Settings::shortcutBindings.get());
    const QList<Shortcut> refused = refusedShortcuts ? refusedShortcuts() : QList<Shortcut>();
    // The separator depends on the same five conditions as the items below; a new warning has to
    // be added here too, or it would join the section above.
    if (mic || ax || input || fn || !refused.isEmpty())
        addSeparator();
    if (mic)
        connect(addAction(localized("menu.micNeeded")), &QAction::triggered, this,
                [this] { m_permissions.openSettings(Permissions::Pane::microphone); });
    // This one goes through the flow instead of opening a settings page directly, unlike the
    // microphone and input monitoring items.
    if (ax)
        connect(addAction(localized("menu.accessibilityNeeded")), &QAction::triggered, this,
                [this] { m_flow.switchAccessibilityOn(); });
    if (input)
        connect(addAction(localized("menu.inputMonitoringNeeded")), &QAction::triggered, this,
                [this] { m_permissions.openSettings(Permissions::Pane::inputMonitoring); });
    if (fn) {
        QAction* warning = addAction(localized("menu.fnWarning", FnKeySetting::describe()));
        warning->setObjectName(QStringLiteral("fnWarning"));
        // Without a keyboard settings page the warning is still said, but leads nowhere.
        warning->setEnabled(m_permissions.canOpenSettings(Permissions::Pane::keyboard));
        connect(warning, &QAction::triggered, this,
                [this] { m_permissions.openSettings(Permissions::Pane::keyboard); });
    }
    if (!refused.isEmpty()) {
        // One item stands for all refused shortcuts and names the first; the click leads to the
        // settings tab where they are listed by binding.
        QAction* warning =
            addAction(localized("menu.shortcutRefused", refused.first().label(true)));
        warning->setObjectName(QStringLiteral("shortcutRefused"));
        connect(warning, &QAction::triggered, this, [this] {
            if (onOpenSettings)
                onOpenSettings(SettingsTab::shortcuts);
        });
    }

    addSeparator();
    // A reference into the flow, used only while building. The click handlers read the result
    // again.
    const std::optional<FinalResult>& lastResult = m_flow.lastResult();
    QAction* copy = addAction(localized("menu.copyResult"));
    copy->setObjectName(QStringLiteral("copyResult"));
    copy->setEnabled(lastResult.has_value());
    // The helper matters because Qt displays a tool tip that looks like HTML as rich text, and a
    // dictated text may contain such characters.
    PlainText::setToolTip(copy, lastResult ? lastResult->text : localized("menu.copyEmpty"));
    connect(copy, &QAction::triggered, this, &StatusMenu::copyLastText);
    // A tray host gives no modifier state with a click, so the raw text has an item of its
    // own rather than an alternate one.
    if (lastResult && !lastResult->raw.isEmpty() && lastResult->raw != lastResult->text) {
        // Offered only when the raw text would give something different: with no result, an empty
        // raw text or one equal to the final text, the item is left out.
        QAction* copyRaw = addAction(localized("menu.copyRaw"));
        copyRaw->setObjectName(QStringLiteral("copyRaw"));
        PlainText::setToolTip(copyRaw, lastResult->raw);
        connect(copyRaw, &QAction::triggered, this, &StatusMenu::copyLastRaw);
    }
    // The history is optional; when present, it adds its own items at this place, after the copy
    // items.
    if (m_history)
        m_history->addMenuItems(this);

    addSeparator();
    const ModeSettings modes = Settings::modeSettings();
    QAction* autoMode = addAction(localized("menu.autoMode"));
    autoMode->setCheckable(true);
    autoMode->setChecked(modes.autoModeEnabled);
    // Inverts the stored setting as it is at the click, not the value this menu was built with, so
    // a change made elsewhere in between is respected.
    connect(autoMode, &QAction::triggered, this, [this] {
        if (applyMode)
            applyMode(CommandAction{CommandAction::SetAutoMode{!Settings::autoModeEnabled.get()}},
                      m_lastExternalApp);
    });
    // Needs both auto mode and a known application, which also makes the dereferences of
    // m_lastExternalApp below valid.
    const bool forApp = modes.autoModeEnabled && m_lastExternalApp;
    addDisabled(*this, forApp ? localized("menu.modeForApp", m_lastExternalApp->name)
                              : localized("menu.mode"));
    // Without auto mode no application is passed, so the checked item shows the mode that holds in
    // general and not one kept for an application.
    const DictationMode resolved = ModeRules::resolve(
        forApp ? std::optional(m_lastExternalApp->bundleID) : std::nullopt, modes);
    // One choice of two: an exclusive group, which menus and tray hosts show as radio items
    // (dbusmenu's toggle-type "radio") under the heading.
    delete findChild<QActionGroup*>(QStringLiteral("modeChoice"), Qt::FindDirectChildrenOnly);
    // The group is a child object of the menu and not one of its actions, so clear() leaves it
    // alone. Without the delete above, each rebuild would add one more; on the first build there
    // is none, and deleting null does nothing.
    auto* modeChoice = new QActionGroup(this);
    modeChoice->setObjectName(QStringLiteral("modeChoice"));
    modeChoice->setExclusive(true);
    for (DictationMode mode : {DictationMode::dev, DictationMode::daily}) {
        QAction* item = addAction(DictationFlow::modeName(mode));
        modeChoice->addAction(item);
        item->setCheckable(true);
        item->setChecked(mode == resolved);
        item->setData(toRaw(mode));
        connect(item, &QAction::triggered, this, [this, mode] {
            // With auto mode on this keeps a rule for the application, else sets the mode.
            if (applyMode)
                applyMode(CommandAction{CommandAction::SetMode{mode}},
                          Settings::autoModeEnabled.get() ? m_lastExternalApp : std::nullopt);
        });
    }

    addSeparator();
    QAction* cleanup = addAction(localized("menu.cleanup"));
    cleanup->setCheckable(true);
    cleanup->setChecked(Settings::polishEnabled.get());
    connect(cleanup, &QAction::triggered, this, [this] {
        // Stored before the callback runs, so a listener that reads the setting sees the new
        // value.
        Settings::polishEnabled.set(!Settings::polishEnabled.get());
        if (onCleanupChanged)
            onCleanupChanged();
    });
    QAction* settings = addAction(localized("menu.settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [this] {
        if (onOpenSettings)
            onOpenSettings(std::nullopt);
    });
    // Without a callback the count is 0 and no item appears. It is also left out once the
    // vocabulary holds maxEntries words, as a suggestion could not be added then.
    const qsizetype suggestions = suggestionCount ? suggestionCount() : 0;
    if (suggestions > 0 && Settings::userVocab.get().size() < UserVocab::maxEntries) {
        QAction* suggest = addAction(localized("menu.vocabSuggest", suggestions));
        suggest->setObjectName(QStringLiteral("vocabSuggest"));
        connect(suggest, &QAction::triggered, this, [this] {
            if (onOpenSettings)
                onOpenSettings(SettingsTab::dictionary);
        });
    }

    addSeparator();
    // Shared by the account and sign-in items. Each connection keeps its own copy, so it may
    // outlive this call.
    const auto openAccount = [this] {
        if (onOpenAccount)
            onOpenAccount();
    };
    if (m_account.signedIn()) {
        addDisabled(*this, m_account.displayName())->setObjectName(QStringLiteral("accountName"));
        // Shown only when signed in, as a reminder below the name that the tokens could not be
        // kept.
        if (m_account.tokensUnsaved())
            addDisabled(*this, localized("menu.tokensUnsaved"))
                ->setObjectName(QStringLiteral("tokensUnsaved"));
        QAction* account = addAction(localized("menu.account"));
        account->setObjectName(QStringLiteral("account"));
        connect(account, &QAction::triggered, this, openAccount);
    } else {
        QAction* signIn = addAction(localized("menu.signIn"));
        signIn->setObjectName(QStringLiteral("signIn"));
        connect(signIn, &QAction::triggered, this, openAccount);
    }

    addSeparator();
    QMenu* help = addMenu(localized("menu.help"));
    // The address is captured by value because the click comes after this function has returned.
    const auto link = [this, help](const char* key, const QUrl& url) {
        connect(help->addAction(localized(key)), &QAction::triggered, this,
                [url] { QDesktopServices::openUrl(url); });
    };
    link("link.support", Links::page(QStringLiteral("support")));
    link("link.contact", Links::contact());
    help->addSeparator();
    link("link.privacy", Links::page(QStringLiteral("privacy")));
    link("link.terms", Links::page(QStringLiteral("terms")));
    link("link.licenses", Links::page(QStringLiteral("licenses")));
    link("link.deleteAccount", Links::page(QStringLiteral("delete-account")));
    help->addSeparator();
    connect(help->addAction(localized("menu.welcome")), &QAction::triggered, this, [this] {
        if (onShowOnboarding)
            onShowOnboarding();
    });
    connect(addAction(localized("menu.about")), &QAction::triggered, this, &StatusMenu::showAbout);
    // The updater may have no item to offer, in which case nothing is added.
    if (QAction* update = m_updater.menuItem(this))
        addAction(update);

    addSeparator();
    if (!Settings::usesDefaultServer())
        addDisabled(*this, localized("menu.devServer"));
    QAction* quit = addAction(localized("menu.quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Queued so that the click is fully handled, including the menu's own handlers, before the
    // application begins to quit.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    // Emitted last, so listeners find the complete menu.
    Q_EMIT rebuilt();
}

void StatusMenu::copyLastText()
{
    // Read at the click, so the newest result is copied even if the item was built for an earlier
    // one.
    const std::optional<FinalResult>& lastResult = m_flow.lastResult();
    copy(lastResult ? std::optional(lastResult->text) : std::nullopt);
}

void StatusMenu::copyLastRaw()
{
    const std::optional<FinalResult>& lastResult = m_flow.lastResult();
    copy(lastResult ? std::optional(lastResult->raw) : std::nullopt);
}

// Shared end of both copy items. Without a text the clipboard and a shown error stay as they are;
// otherwise the copy also clears the error.
void StatusMenu::copy(const std::optional<QString>& text)
{
    if (!text)
        return;
    m_clipboard.setText(*text);
    m_flow.clearError();
}

void StatusMenu::showAbout()
{
    // Paired by index with the pages below: both lists need the same length and order, or a title
    // would point to the wrong page.
    const QStringList keys{QStringLiteral("link.privacy"), QStringLiteral("link.terms"),
                           QStringLiteral("link.licenses"), QStringLiteral("link.support")};
    const QStringList pages{QStringLiteral("privacy"), QStringLiteral("terms"),
                            QStringLiteral("licenses"), QStringLiteral("support")};
    QStringList links;
    for (int i = 0; i < keys.size(); ++i)
        links << QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(Links::page(pages[i]).toString(QUrl::FullyEncoded),
                          localized(keys[i]).toHtmlEscaped());
    // The text is HTML, so the version and the titles are escaped before they go in. The
    // two-argument arg() fills both places in one pass; filled one after the other, a percent code
    // in an encoded address could be mistaken for a place marker.
    const QString text =
        QStringLiteral("<p align=\"center\"><b>Parlora</b><br>%1</p>"
                       "<p align=\"center\"><small>%2</small></p>")
            .arg(Links::version().toHtmlEscaped(), links.join(QStringLiteral("  ·  ")));
    // The box is modal and runs its own event loop, so this call returns only after it is closed,
    // and the menu may be rebuilt in the meantime.
    QMessageBox::about(nullptr, localized("menu.about"), text);
}
