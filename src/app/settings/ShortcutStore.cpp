#include "app/settings/ShortcutStore.h"

#include "app/settings/FnKeySetting.h"
#include "app/shell/Announce.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"

#include <algorithm>

ShortcutStore::ShortcutStore(Announcer& announcer, ShortcutCapture& capture, QObject* parent)
    : QObject(parent)
    , m_announcer(announcer)
    , m_capture(capture)
    , m_bindings(Settings::shortcutBindings.get())
    , m_commandBinding(Settings::commandShortcut.get())
    , m_maxToggleSeconds(Settings::maxToggleSeconds.get())
{}

ShortcutStore::~ShortcutStore()
{
    m_capture.end(this);
}

void ShortcutStore::setCommandBinding(std::optional<ShortcutBinding> binding)
{
    m_commandBinding = std::move(binding);
    Q_EMIT changed();
}

void ShortcutStore::setMaxToggleSeconds(double seconds)
{
    m_maxToggleSeconds = seconds;
    Q_EMIT changed();
    save();
}

void ShortcutStore::startRecording(bool command)
{
    // One capture at a time in the application: while the History pane's runs, none starts.
    const bool started = m_capture.begin(
        this, ShortcutCapture::Client{
                  .keyPressed = [this](quint16 keyCode, ModifierKeys modifiers,
                                       bool isRepeat) { keyPressed(keyCode, modifiers, isRepeat); },
                  .modifiersReleased = [this](ModifierKeys peak) { add(Shortcut(peak)); },
              });
    if (!started)
        return;
    m_recordingCommand = command;
    m_message.reset();
    m_recording = true;
    Q_EMIT changed();
    if (onRecordingChange)
        onRecordingChange(true);
}

void ShortcutStore::stopRecording()
{
    if (!m_capture.heldBy(this))
        return;
    m_capture.end(this);
    m_recording = false;
    Q_EMIT changed();
    if (onRecordingChange)
        onRecordingChange(false);
}

void ShortcutStore::keyPressed(quint16 keyCode, ModifierKeys modifiers, bool isRepeat)
{
    if (keyCode == KeyNames::escape && modifiers.isEmpty()) {
        stopRecording();
        return;
    }
    if (!isRepeat)
        add(Shortcut(keyCode, modifiers));
}

void ShortcutStore::add(const Shortcut& shortcut)
{
    stopRecording();
    QList<ShortcutBinding> taken = m_bindings;
    if (m_commandBinding && !m_recordingCommand)
        taken.append(*m_commandBinding);
    const bool duplicate = std::any_of(taken.begin(), taken.end(), [&](const ShortcutBinding& b) {
        return b.shortcut == shortcut;
    });
    if (duplicate) {
        m_message = localized("settings.duplicate", shortcut.label(true));
        Q_EMIT changed();
        announce(m_announcer, *m_message);
        return;
    }
    if (m_recordingCommand) {
        const TriggerMode mode = m_commandBinding ? m_commandBinding->mode : TriggerMode::hold;
        m_commandBinding = ShortcutBinding{QUuid::createUuid(), shortcut, mode};
    } else {
        m_bindings.append(ShortcutBinding{QUuid::createUuid(), shortcut, TriggerMode::hold});
    }
    save();
}

void ShortcutStore::setMode(const QUuid& id, TriggerMode mode)
{
    const auto at = std::find_if(m_bindings.begin(), m_bindings.end(),
                                 [&](const ShortcutBinding& b) { return b.id == id; });
    if (at == m_bindings.end())
        return;
    at->mode = mode;
    save();
}

void ShortcutStore::remove(const QUuid& id)
{
    m_bindings.removeIf([&](const ShortcutBinding& b) { return b.id == id; });
    save();
}

void ShortcutStore::resetCommand()
{
    m_commandBinding = ShortcutBinding::defaultCommand();
    m_message.reset();
    save();
}

void ShortcutStore::resetDefaults()
{
    m_bindings = ShortcutBinding::defaults();
    m_message.reset();
    setMaxToggleSeconds(120);
    save();
}

void ShortcutStore::save()
{
    Settings::shortcutBindings.set(m_bindings);
    Settings::commandShortcut.set(m_commandBinding);
    Settings::maxToggleSeconds.set(m_maxToggleSeconds);
    m_fnWarning = FnKeySetting::warns(m_bindings);
    Q_EMIT changed();
    if (onChange)
        onChange(m_bindings, m_commandBinding, m_maxToggleSeconds);
}

void ShortcutStore::updateFnWarning()
{
    const bool warning = FnKeySetting::warns(m_bindings);
    if (warning == m_fnWarning)
        return;
    m_fnWarning = warning;
    Q_EMIT changed();
}
