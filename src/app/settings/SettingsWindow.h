#pragma once
// The settings window's controller. Its window and panes come with their own work; what the
// application relies on already is the shortcut store, whose saves reach the shortcut engine
// and whose captures suspend the shortcut monitor.
#include "core/shortcuts/ShortcutBinding.h"

#include <QList>

#include <functional>
#include <optional>

enum class SettingsTab { general, modes, shortcuts, dictionary, history, account, advanced };

// The Shortcuts pane's store of the dictation bindings, the command binding and the toggle
// limit.
class ShortcutStore
{
public:
    using Change = std::function<void(const QList<ShortcutBinding>& bindings,
                                      const std::optional<ShortcutBinding>& commandBinding,
                                      double maxToggleSeconds)>;

    // After every save, once the three settings are written.
    Change onChange;
    // True while a shortcut is being captured, false when the capture ends.
    std::function<void(bool)> onRecordingChange;

    void save(const QList<ShortcutBinding>& bindings,
              const std::optional<ShortcutBinding>& commandBinding, double maxToggleSeconds);
    void setRecording(bool recording);
};

class SettingsWindow
{
public:
    ShortcutStore store;
};
