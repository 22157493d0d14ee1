/*
 * Keeps the set of keys that are down and derives the modifiers from it through the keymap, so a
 * new keymap or a new key set makes it derive them again. translate() drops the process's own
 * posts first, then updates the key set, then reports a modifier change, a key down or a key up.
 */
#include "platform/linux/RawKeyTranslator.h"

#include "platform/KeyCodes.h"

RawKeyTranslator::RawKeyTranslator(std::shared_ptr<OwnKeyPosts> posts)
    : m_posts(std::move(posts))
{}

void RawKeyTranslator::setKeymap(const std::array<quint32, 256>& keysyms)
{
    m_keymap = keysyms;
    m_mods = modifiersOfDownKeys();
}

void RawKeyTranslator::setXTestKeyboards(const QList<int>& deviceIds)
{
    m_xtestKeyboards = deviceIds;
}

void RawKeyTranslator::setKeysDown(const std::bitset<256>& keys)
{
    m_down = keys;
    m_mods = modifiersOfDownKeys();
}

std::optional<KeyMonitor::Event> RawKeyTranslator::translate(Raw type, quint32 detail, int sourceId,
                                                             double now)
{
    using Kind = KeyMonitor::Event::Kind;
    if (type == Raw::buttonPress) {
        if (detail != 1)
            return std::nullopt;
        return KeyMonitor::Event{Kind::leftMouseDown, 0, false, m_mods, now};
    }
    if (detail >= m_down.size())
        return std::nullopt;
    const bool press = type == Raw::keyPress;
    // A matched post returns before m_down changes, so our own keystrokes leave no held key or
    // modifier behind.
    if (m_posts && m_xtestKeyboards.contains(sourceId) && m_posts->take(quint8(detail), press, now))
        return std::nullopt;

    // Read before the update, because a press of a key already down is a repeat: an ordinary key
    // pressed twice with no release between gives keyDown with false, then with true.
    const bool wasDown = m_down.test(detail);
    m_down.set(detail, press);
    if (!KeyCodes::modifierForKeysym(m_keymap[detail]).isEmpty()) {
        if (press && wasDown)
            return std::nullopt; // a held modifier repeating
        m_mods = modifiersOfDownKeys();
        return KeyMonitor::Event{Kind::modifiers, 0, false, m_mods, now};
    }
    const quint16 code = KeyCodes::macFromX(detail).value_or(KeyMonitor::unmappedKey);
    if (press)
        return KeyMonitor::Event{Kind::keyDown, code, wasDown, m_mods, now};
    return KeyMonitor::Event{Kind::keyUp, code, false, m_mods, now};
}

ModifierKeys RawKeyTranslator::modifiersOfDownKeys() const
{
    // Two keys may stand for one modifier (Caps Lock made a second Control): the modifier
    // stays down until both are up.
    ModifierKeys m;
    for (size_t k = 0; k < m_down.size(); ++k) {
        if (m_down.test(k))
            m.insert(KeyCodes::modifierForKeysym(m_keymap[k]));
    }
    return m;
}
