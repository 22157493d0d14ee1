#include "app/shell/ShortcutCapture.h"

#include "platform/KeyCodes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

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

ShortcutCapture::ShortcutCapture(QObject* parent)
    : QObject(parent)
{}

ShortcutCapture::~ShortcutCapture()
{
    if (m_owner && qApp)
        qApp->removeEventFilter(this);
}

bool ShortcutCapture::begin(const void* owner, Client client)
{
    if (m_owner || !owner)
        return false;
    m_owner = owner;
    m_client = std::move(client);
    m_held = {};
    m_peak = {};
    qApp->installEventFilter(this);
    Q_EMIT runningChanged(true);
    return true;
}

void ShortcutCapture::end(const void* owner)
{
    if (!heldBy(owner))
        return;
    qApp->removeEventFilter(this);
    m_owner = nullptr;
    m_client = {};
    Q_EMIT runningChanged(false);
}

bool ShortcutCapture::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_owner)
        return QObject::eventFilter(watched, event);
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
            read(*static_cast<QKeyEvent*>(event));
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

void ShortcutCapture::read(const QKeyEvent& key)
{
    // A client may end the capture (and another may begin) from within its callback: the
    // callback runs last, on a copy.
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
            if (m_held.isEmpty() && !m_peak.isEmpty() && m_client.modifiersReleased) {
                const auto released = m_client.modifiersReleased;
                released(m_peak);
            }
        }
        return;
    }
    if (!down)
        return;
    // Fn only from its own key: X marks no key event with it.
    ModifierKeys mods = m_held;
    mods.insert(fromQt(key.modifiers()) - m_held.sideless());
    const std::optional<quint16> code = KeyCodes::macFromX(key.nativeScanCode());
    if (code && m_client.keyPressed) {
        const auto pressed = m_client.keyPressed;
        pressed(*code, mods, key.isAutoRepeat());
    }
}
