#pragma once
// The panes of the settings window, in the order the window shows them, with the key of each
// tab's label and its icon.
#include <array>

enum class SettingsTab { general, modes, shortcuts, dictionary, history, account, advanced };

struct SettingsTabInfo
{
    SettingsTab tab;
    const char* labelKey;
    const char* themeIcon; // the desktop theme's icon; our own set stands in where it has none
    const char* ownIcon;
};

inline constexpr std::array<SettingsTabInfo, 7> settingsTabs{{
    {SettingsTab::general, "tab.general", "preferences-system", ":/settings/general.svg"},
    {SettingsTab::modes, "tab.modes", "preferences-other", ":/settings/modes.svg"},
    {SettingsTab::shortcuts, "tab.shortcuts", "preferences-desktop-keyboard",
     ":/settings/shortcuts.svg"},
    {SettingsTab::dictionary, "tab.dictionary", "accessories-dictionary",
     ":/settings/dictionary.svg"},
    {SettingsTab::history, "hist.tab", "document-open-recent", ":/settings/history.svg"},
    {SettingsTab::account, "tab.account", "system-users", ":/settings/account.svg"},
    {SettingsTab::advanced, "tab.advanced", "applications-system", ":/settings/advanced.svg"},
}};
