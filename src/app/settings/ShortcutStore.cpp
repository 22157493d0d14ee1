#include "app/settings/ShortcutStore.h"

#include "app/settings/FnKeySetting.h"
#include "app/shell/Announce.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

// The modifier member of a key, by its place on the keyboard first (so Alt pressed after Shift,
// which X names Meta_L, is still the left Alt), else by the keysym it gives (a key remapped to
// Control, the XF86Fn key).
ModifierKeys modifierOf(const QKeyEvent& key)
{
    if (const auto code = KeyCodes::macFromX(key.nativeScanCode())) {
        switch (*code) {
        case 59:
            return ModifierKeys::leftControl;
        case 62:
            return ModifierKeys::rightControl;
        case 58:
            return ModifierKeys::leftOption;
        case 61:
            return ModifierKeys::rightOption;
        case 56:
            return ModifierKeys::leftShift;
        case 60:
            return ModifierKeys::rightShift;
        case 55:
            return ModifierKeys::leftCommand;
        case 54:
            return ModifierKeys::rightCommand;
        case 63:
            return ModifierKeys::fn;
        default:
            break;
        }
    }
    return KeyCodes::modifierForKeysym(key.nativeVirtualKey());
}

// The modifiers Qt reports for a key, for the ones held since before the capture began (their
// presses came before it, so their sides are unknown: the left one stands in).
ModifierKeys fromQt(Qt::KeyboardModifiers qt)
{
    ModifierKeys mods;
    if (qt & Qt::ControlModifier)
        mods.insert(ModifierKeys::leftControl);
    if (qt & Qt::AltModifier)
        mods.insert(ModifierKeys::leftOption);
    if (qt & Qt::ShiftModifier)
        mods.insert(ModifierKeys::leftShift);
    if (qt & Qt::MetaModifier)
        mods.insert(ModifierKeys::leftCommand);
    return mods;
}

} // namespace

ShortcutStore::ShortcutStore(Announcer& announcer, QObject* parent)
    : QObject(parent)
    , m_announcer(announcer)
    , m_bindings(Settings::shortcutBindings.get())
    , m_commandBinding(Settings::commandShortcut.get())
    , m_maxToggleSeconds(Settings::maxToggleSeconds.get())
{}

ShortcutStore::~ShortcutStore()
{
    if (m_monitor && qApp)
        qApp->removeEventFilter(this);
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
    if (m_monitor)
        return;
    m_recordingCommand = command;
    m_message.reset();
    m_peak = {};
    m_held = {};
    m_recording = true;
    Q_EMIT changed();
    if (onRecordingChange)
        onRecordingChange(true);
    qApp->installEventFilter(this);
    m_monitor = true;
}

void ShortcutStore::stopRecording()
{
    if (!m_monitor)
        return;
    qApp->removeEventFilter(this);
    m_monitor = false;
    m_recording = false;
    Q_EMIT changed();
    if (onRecordingChange)
        onRecordingChange(false);
}

bool ShortcutStore::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken, so no window shortcut (Ctrl+W) or button mnemonic acts on a captured key.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Qt hands a key to the window first and then to its focused widgets; the window's
        // copy is the one counted, and every copy is swallowed.
        if (watched->isWindowType())
            capture(*static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::ApplicationDeactivate:
        // Releases made in another application never arrive.
        m_held = {};
        m_peak = {};
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ShortcutStore::capture(const QKeyEvent& key)
{
    const bool down = key.type() == QEvent::KeyPress;
    const ModifierKeys member = modifierOf(key);
    if (!member.isEmpty()) {
        if (key.isAutoRepeat())
            return;
        if (down) {
            m_held.insert(member);
            m_peak.insert(m_held);
        } else {
            m_held.remove(member);
            if (m_held.isEmpty() && !m_peak.isEmpty())
                add(Shortcut(m_peak));
        }
        return;
    }
    if (!down)
        return;
    // Fn only from its own key: X marks no key event with it.
    ModifierKeys mods = m_held;
    mods.insert(fromQt(key.modifiers()) - m_held.sideless());
    const std::optional<quint16> code = KeyCodes::macFromX(key.nativeScanCode());
    if (code == KeyNames::escape && mods.isEmpty()) {
        stopRecording();
        return;
    }
    if (key.isAutoRepeat() || !code)
        return;
    add(Shortcut(*code, mods));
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
