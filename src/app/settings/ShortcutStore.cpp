#include "app/settings/ShortcutStore.h"

#include "core/settings/Settings.h"

void ShortcutStore::save(const QList<ShortcutBinding>& bindings,
                         const std::optional<ShortcutBinding>& commandBinding,
                         double maxToggleSeconds)
{
    Settings::shortcutBindings.set(bindings);
    Settings::commandShortcut.set(commandBinding);
    Settings::maxToggleSeconds.set(maxToggleSeconds);
    if (onChange)
        onChange(bindings, commandBinding, Settings::maxToggleSeconds.get());
}

void ShortcutStore::setRecording(bool recording)
{
    if (onRecordingChange)
        onRecordingChange(recording);
}
