// The tray menu, rebuilt from the current state each time it opens, its actions and the
// About box.
#include "app/shell/AppDelegate.h"

#include "app/shell/Links.h"
#include "app/shell/StringsBundle.h"
#include "core/modes/ModeRules.h"
#include "core/settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSystemTrayIcon>

namespace {

QAction* addDisabled(QMenu& menu, const QString& title)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(false);
    return action;
}

} // namespace

QString AppDelegate::recordingHint() const
{
    if (!m_recordingBinding)
        return localized("status.recording");
    if (m_recordingBinding->mode == TriggerMode::toggle)
        return localized("status.recordingToggle", m_recordingBinding->shortcut.label(false));
    return localized("status.recordingHold");
}

QString AppDelegate::idleHint() const
{
    if (Settings::shortcutBindings.get().isEmpty())
        return localized("status.noShortcuts");
    return localized("status.ready", shortcutHint());
}

QString AppDelegate::headerText() const
{
    switch (m_status.kind) {
    case Status::Kind::recording:
        return recordingHint();
    case Status::Kind::processing:
        return localized("status.processing");
    case Status::Kind::error:
        return m_status.text;
    case Status::Kind::idle:
        break;
    }
    return needsSignIn() ? localized("status.signInNeeded") : idleHint();
}

void AppDelegate::rebuildMenu()
{
    m_menu.clear();
    addDisabled(m_menu, headerText());

    const bool mic = !m_permissions.microphoneAuthorized();
    const bool ax = !m_permissions.accessibilityTrusted();
    const bool input = !m_permissions.inputMonitoringGranted();
    if (mic || ax || input)
        m_menu.addSeparator();
    if (mic)
        connect(m_menu.addAction(localized("menu.micNeeded")), &QAction::triggered, this,
                [this] { m_permissions.openSettings(Permissions::Pane::microphone); });
    if (ax)
        connect(m_menu.addAction(localized("menu.accessibilityNeeded")), &QAction::triggered, this,
                [this] { m_permissions.openSettings(Permissions::Pane::accessibility); });
    if (input)
        connect(m_menu.addAction(localized("menu.inputMonitoringNeeded")), &QAction::triggered,
                this, [this] { m_permissions.openSettings(Permissions::Pane::inputMonitoring); });

    m_menu.addSeparator();
    // A tray menu has no alternate items: the raw text's item stands in for the result's
    // while Alt is held as the menu opens.
    const bool raw = QApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    QAction* copy = m_menu.addAction(localized(raw ? "menu.copyRaw" : "menu.copyResult"));
    copy->setObjectName(QStringLiteral("copyResult"));
    copy->setEnabled(m_lastResult.has_value());
    copy->setToolTip(m_lastResult ? (raw ? m_lastResult->raw : m_lastResult->text)
                                  : localized("menu.copyEmpty"));
    connect(copy, &QAction::triggered, this,
            raw ? &AppDelegate::copyLastRaw : &AppDelegate::copyLastText);
    if (m_services.history)
        m_services.history->addMenuItems(&m_menu);

    m_menu.addSeparator();
    const ModeSettings modes = Settings::modeSettings();
    QAction* autoMode = m_menu.addAction(localized("menu.autoMode"));
    autoMode->setCheckable(true);
    autoMode->setChecked(modes.autoModeEnabled);
    connect(autoMode, &QAction::triggered, this, [this] {
        ModeSettings settings = Settings::modeSettings();
        ModeRules::apply(CommandAction{CommandAction::SetAutoMode{!settings.autoModeEnabled}},
                         m_lastExternalApp ? std::optional(m_lastExternalApp->bundleID)
                                           : std::nullopt,
                         settings);
        Settings::setModeSettings(settings);
    });
    const bool forApp = modes.autoModeEnabled && m_lastExternalApp;
    addDisabled(m_menu, forApp ? localized("menu.modeForApp", m_lastExternalApp->name)
                               : localized("menu.mode"));
    const DictationMode resolved = ModeRules::resolve(
        forApp ? std::optional(m_lastExternalApp->bundleID) : std::nullopt, modes);
    for (DictationMode mode : {DictationMode::dev, DictationMode::daily}) {
        // Qt menus have no indentation levels; the leading blanks stand in for one.
        QAction* item = m_menu.addAction(QStringLiteral("    ") + modeName(mode));
        item->setCheckable(true);
        item->setChecked(mode == resolved);
        item->setData(toRaw(mode));
        connect(item, &QAction::triggered, this, [this, mode] {
            ModeSettings settings = Settings::modeSettings();
            const bool toApp = settings.autoModeEnabled && m_lastExternalApp;
            ModeRules::apply(CommandAction{CommandAction::SetMode{mode}},
                             toApp ? std::optional(m_lastExternalApp->bundleID) : std::nullopt,
                             settings);
            Settings::setModeSettings(settings);
        });
    }

    m_menu.addSeparator();
    QAction* cleanup = m_menu.addAction(localized("menu.cleanup"));
    cleanup->setCheckable(true);
    cleanup->setChecked(Settings::polishEnabled.get());
    connect(cleanup, &QAction::triggered, this,
            [] { Settings::polishEnabled.set(!Settings::polishEnabled.get()); });

    if (m_accountState.signedIn()) {
        m_menu.addSeparator();
        addDisabled(m_menu, m_accountState.displayName());
    }

    m_menu.addSeparator();
    QMenu* help = m_menu.addMenu(localized("menu.help"));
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
    connect(m_menu.addAction(localized("menu.about")), &QAction::triggered, this,
            &AppDelegate::showAbout);
    if (QAction* update = m_updater.menuItem(&m_menu))
        m_menu.addAction(update);

    m_menu.addSeparator();
    if (!Settings::usesDefaultServer())
        addDisabled(m_menu, localized("menu.devServer"));
    QAction* quit = m_menu.addAction(localized("menu.quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    updateIcon();
}

void AppDelegate::menuDidClose()
{
    if (m_status.kind == Status::Kind::error)
        backToIdle();
}

void AppDelegate::copyLastText()
{
    copy(m_lastResult ? std::optional(m_lastResult->text) : std::nullopt);
}

void AppDelegate::copyLastRaw()
{
    copy(m_lastResult ? std::optional(m_lastResult->raw) : std::nullopt);
}

void AppDelegate::copy(const std::optional<QString>& text)
{
    if (!text)
        return;
    m_services.clipboard.setText(*text);
    if (m_status.kind == Status::Kind::error)
        backToIdle();
}

void AppDelegate::showAbout()
{
    const QStringList keys{QStringLiteral("link.privacy"), QStringLiteral("link.terms"),
                           QStringLiteral("link.licenses"), QStringLiteral("link.support")};
    const QStringList pages{QStringLiteral("privacy"), QStringLiteral("terms"),
                            QStringLiteral("licenses"), QStringLiteral("support")};
    QStringList links;
    for (int i = 0; i < keys.size(); ++i)
        links << QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(Links::page(pages[i]).toString(QUrl::FullyEncoded),
                          localized(keys[i]).toHtmlEscaped());
    const QString text =
        QStringLiteral("<p align=\"center\"><b>Parlora</b><br>%1</p>"
                       "<p align=\"center\"><small>%2</small></p>")
            .arg(Links::version().toHtmlEscaped(), links.join(QStringLiteral("  ·  ")));
    QMessageBox::about(nullptr, localized("menu.about"), text);
}
