#include "app/settings/SettingsWindow.h"

#include "core/settings/Settings.h"

void ShortcutStore::save(const QList<ShortcutBinding>& bindings,
                         const std::optional<ShortcutBinding>& commandBinding,
                         double maxToggleSeconds)
{
    Settings::setShortcutBindings(bindings);
    Settings::setCommandShortcut(commandBinding);
    Settings::setMaxToggleSeconds(maxToggleSeconds);
    if (onChange)
        onChange(bindings, commandBinding, Settings::maxToggleSeconds());
}

void ShortcutStore::setRecording(bool recording)
{
    if (onRecordingChange)
        onRecordingChange(recording);
}
