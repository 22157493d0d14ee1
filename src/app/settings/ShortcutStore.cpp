/*
 * Holds the pane's working copy of the three shortcut settings and keeps it in step with the
 * stored values and the running engine. An edit changes the member, marks its key in m_edited and
 * reaches the settings through save(), which also takes in outside changes to the unmarked keys.
 * m_seen keeps each key's raw stored value, so readBack() can tell a real outside edit from a list
 * that merely reads differently. A capture delivers its result to add(), which refuses a duplicate
 * or stores the new binding and saves. The pane follows through changed(), the engine through
 * onChange.
 */
#include "app/settings/ShortcutStore.h"

#include "app/settings/FnKeySetting.h"
#include "app/shell/Announce.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/DefaultsStore.h"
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
{
    // The baseline for readBack(): without it, the first reload would take every stored key for an
    // outside edit.
    for (Key key : {bindingsKey, commandKey, limitKey})
        m_seen[key] = stored(key);
}

ShortcutStore::~ShortcutStore()
{
    // The capture's callbacks hold this store's pointer, so the capture must not outlive it.
    m_capture.end(this);
}

void ShortcutStore::setCommandBinding(std::optional<ShortcutBinding> binding)
{
    m_commandBinding = std::move(binding);
    // Marked so that the coming save() writes it, an empty binding included; until then the engine
    // keeps the old one.
    m_edited |= commandKey;
    Q_EMIT changed();
}

void ShortcutStore::setMaxToggleSeconds(double seconds)
{
    m_maxToggleSeconds = seconds;
    m_edited |= limitKey;
    Q_EMIT changed();
    save();
}

void ShortcutStore::reload()
{
    // Another process (or the user's editor) may have changed the settings file; the engine
    // is told as after a save of the pane's.
    if (!readBack(bindingsKey | commandKey | limitKey))
        return;
    m_fnWarning = FnKeySetting::warns(m_bindings);
    Q_EMIT changed();
    if (onChange)
        onChange(m_bindings, m_commandBinding, m_maxToggleSeconds);
}

std::optional<QJsonValue> ShortcutStore::stored(Key key)
{
    const char* name = key == bindingsKey  ? Settings::shortcutBindings.name
                       : key == commandKey ? Settings::commandShortcut.name
                                           : Settings::maxToggleSeconds.name;
    // The raw value rather than the typed one, which would hide whether the key is there at all.
    return DefaultsStore::standard().value(QLatin1String(name));
}

bool ShortcutStore::readBack(int keys)
{
    // Compared as stored: an absent list reads as the defaults with fresh identifiers each
    // time, which is no change.
    bool differs = false;
    const auto take = [&](Key key, auto& member, auto read) {
        if (!(keys & key))
            return;
        std::optional<QJsonValue>& seen = m_seen[key];
        std::optional<QJsonValue> now = stored(key);
        if (now == seen)
            return;
        // Remembered even when the parsed value turns out equal, so the same text is not parsed
        // again at the next reload.
        seen = std::move(now);
        auto value = read();
        if (member == value)
            return;
        member = std::move(value);
        differs = true;
    };
    take(bindingsKey, m_bindings, [] { return Settings::shortcutBindings.get(); });
    take(commandKey, m_commandBinding, [] { return Settings::commandShortcut.get(); });
    take(limitKey, m_maxToggleSeconds, [] { return Settings::maxToggleSeconds.get(); });
    return differs;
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
    // Set once the capture is ours: the flag also tells the pane which section the last refusal
    // belongs to, so a failed start must leave it alone.
    m_recordingCommand = command;
    m_message.reset();
    m_recording = true;
    Q_EMIT changed();
    if (onRecordingChange)
        onRecordingChange(true);
}

void ShortcutStore::stopRecording()
{
    // Makes a stop without a capture of our own a silent no-op, with no changed() and no
    // onRecordingChange.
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
    // Escape with a modifier falls through and can be bound like any other key.
    if (keyCode == KeyNames::escape && modifiers.isEmpty()) {
        stopRecording();
        return;
    }
    // Auto-repeats are dropped, so a key already held when the capture began is not taken as the
    // shortcut.
    if (!isRepeat)
        add(Shortcut(keyCode, modifiers));
}

void ShortcutStore::add(const Shortcut& shortcut)
{
    // Ends the capture first; m_recordingCommand outlives it and still says below where the
    // shortcut goes.
    stopRecording();
    QList<ShortcutBinding> taken = m_bindings;
    // The command binding counts as taken for a new dictation shortcut, but not while it is itself
    // being replaced: pressing its present keys again is accepted.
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
        // A replaced command shortcut keeps its mode, so one set to toggle stays toggle; with none
        // before, it starts as hold.
        const TriggerMode mode = m_commandBinding ? m_commandBinding->mode : TriggerMode::hold;
        m_commandBinding = ShortcutBinding{QUuid::createUuid(), shortcut, mode};
    } else {
        m_bindings.append(ShortcutBinding{QUuid::createUuid(), shortcut, TriggerMode::hold});
    }
    m_edited |= m_recordingCommand ? commandKey : bindingsKey;
    save();
}

void ShortcutStore::setMode(const QUuid& id, TriggerMode mode)
{
    const auto at = std::find_if(m_bindings.begin(), m_bindings.end(),
                                 [&](const ShortcutBinding& b) { return b.id == id; });
    if (at == m_bindings.end())
        return;
    at->mode = mode;
    m_edited |= bindingsKey;
    save();
}

void ShortcutStore::remove(const QUuid& id)
{
    m_bindings.removeIf([&](const ShortcutBinding& b) { return b.id == id; });
    m_edited |= bindingsKey;
    save();
}

void ShortcutStore::resetCommand()
{
    m_commandBinding = ShortcutBinding::defaultCommand();
    m_edited |= commandKey;
    m_message.reset();
    save();
}

void ShortcutStore::resetDefaults()
{
    m_bindings = ShortcutBinding::defaults();
    // Marked before the limit is set, because setMaxToggleSeconds() saves at once and that save
    // then writes both.
    m_edited |= bindingsKey;
    m_message.reset();
    setMaxToggleSeconds(120);
    save();
}

void ShortcutStore::save()
{
    // Only what the pane changed is written: a key edited outside meanwhile keeps its value,
    // which is read back, so the engine gets it too.
    if (m_edited & bindingsKey)
        Settings::shortcutBindings.set(m_bindings);
    if (m_edited & commandKey)
        Settings::commandShortcut.set(m_commandBinding);
    if (m_edited & limitKey)
        Settings::maxToggleSeconds.set(m_maxToggleSeconds);
    // Our own writes become the new baseline, or the next reload would report them as outside
    // edits.
    for (Key key : {bindingsKey, commandKey, limitKey})
        if (m_edited & key)
            m_seen[key] = stored(key);
    // With only bindingsKey (1) edited, the mask is 6, so the command binding and the limit are
    // checked for outside changes. m_edited may be cleared only after this.
    readBack(~m_edited & (bindingsKey | commandKey | limitKey));
    m_edited = 0;
    m_fnWarning = FnKeySetting::warns(m_bindings);
    Q_EMIT changed();
    if (onChange)
        onChange(m_bindings, m_commandBinding, m_maxToggleSeconds);
}

void ShortcutStore::setRefused(QList<Shortcut> refused)
{
    // An unchanged list stays silent, since each changed() makes the pane rebuild its rows.
    if (refused == m_refused)
        return;
    m_refused = std::move(refused);
    Q_EMIT changed();
}

void ShortcutStore::updateFnWarning()
{
    const bool warning = FnKeySetting::warns(m_bindings);
    if (warning == m_fnWarning)
        return;
    m_fnWarning = warning;
    Q_EMIT changed();
}
