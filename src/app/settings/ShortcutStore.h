#pragma once
// The Shortcuts pane's store of the dictation bindings, the command binding and the toggle
// limit; its saves reach the shortcut engine and its captures suspend the shortcut monitor.
#include "core/shortcuts/ShortcutBinding.h"

#include <QList>

#include <functional>
#include <optional>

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
