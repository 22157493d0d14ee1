#pragma once
// The settings window's controller, one for the whole run: the owner of the models its panes
// edit (the shortcut store, the General pane's preferences, the selected pane). The window is
// built the first time it is shown and kept when it is closed, so every opening shows the
// same window. Each opening and each activation re-reads what can change outside it.
//
// The panes are separate widgets, each made by a factory registered for its tab; the window
// shows the registered panes in SettingsTab order, and a tab without a factory is left out:
//
//     settingsWindow.setPane(SettingsTab::account, [&state](SettingsWindow&) -> QWidget* {
//         return new AccountPane(state);
//     });
//
// Factories are registered before the first show(). GUI thread only.
#include "app/settings/GeneralPrefs.h"
#include "app/settings/ModePrefs.h"
#include "app/settings/SettingsNavigation.h"
#include "app/settings/SettingsTab.h"
#include "app/settings/ShortcutStore.h"
#include "platform/DesktopSession.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

class AccountState;
class Announcer;
class AppNames;
class AudioDevices;
class DesktopKeybindings;
class DiagnosticFolder;
class HistoryController;
class LoginItem;
class Pasteboard;
class QMenu;
class QTabWidget;
class QToolButton;
class ShortcutCapture;
class QWidget;
class SystemPermissions;

class SettingsWindow : public QObject
{
    Q_OBJECT
public:
    // What the built-in panes work with; each reference outlives the window. A null service
    // leaves its pane out (the History pane without a history controller, the Advanced pane
    // without a diagnostics folder) or shows nothing of it (no devices, no login item).
    struct Services
    {
        AccountState& account;
        std::function<QString()> diagnostics; // the diagnostics report
        Pasteboard& clipboard;
        Announcer& announcer;
        ShortcutCapture& capture; // the application's one capture of a shortcut
        AudioDevices* audioDevices = nullptr;
        LoginItem* loginItem = nullptr;
        HistoryController* history = nullptr;
        DiagnosticFolder* diagnosticFolder = nullptr;
        SystemPermissions* permissions = nullptr; // the desktop's keyboard settings
        AppNames* appNames = nullptr;             // the names of the applications in mode rules
        // The desktop's own keybindings, offered in the Shortcuts pane where the session needs
        // them (DesktopSession::needsDesktopKeybindings); they run `keybindingProgram`.
        DesktopSession session = {};
        DesktopKeybindings* keybindings = nullptr;
        QString keybindingProgram = {};
    };
    using PaneFactory = std::function<QWidget*(SettingsWindow&)>;

    explicit SettingsWindow(Services services, QObject* parent = nullptr);
    ~SettingsWindow() override;

    ShortcutStore store;
    GeneralPrefs prefs;
    ModePrefs modes;
    SettingsNavigation nav;

    AccountState& account() { return m_services.account; }
    const Services& services() const { return m_services; }

    // Replaces the pane of a tab; nullptr takes it out.
    void setPane(SettingsTab tab, PaneFactory factory);

    // Opens the window in front, at the given pane or at the one last shown.
    void show(std::optional<SettingsTab> tab = std::nullopt);
    // Null until the first show().
    QWidget* window() const { return m_window; }

    // Where no panel shows the tray icon, the window carries the tray's menu itself, behind a
    // menu button beside the tabs, so every item stays within reach; null takes the button
    // away. The menu is not the window's: it is only shown from there.
    void setStatusMenu(QMenu* menu);
    // The button carrying that menu; null while there is none.
    QToolButton* menuButton() const { return m_menuButton; }

Q_SIGNALS:
    // The window was shown or activated: panes re-read what can change outside them.
    void reloadRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void reload();
    void placeMenuButton();

    Services m_services;
    std::map<SettingsTab, PaneFactory> m_factories;
    QPointer<QWidget> m_window;
    QTabWidget* m_tabs = nullptr;
    std::vector<SettingsTab> m_shown; // the tabs of m_tabs, in order
    QPointer<QMenu> m_statusMenu;
    QToolButton* m_menuButton = nullptr;
    bool m_menuButtonPressedByMouse = false; // until the click it begins
};
