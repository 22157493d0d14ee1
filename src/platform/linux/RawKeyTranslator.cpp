#include "platform/linux/RawKeyTranslator.h"

#include "platform/KeyCodes.h"

RawKeyTranslator::RawKeyTranslator(std::shared_ptr<OwnKeyPosts> posts)
    : posts(std::move(posts))
{}

void RawKeyTranslator::setKeymap(const std::array<quint32, 256>& keysyms)
{
    keymap = keysyms;
    mods = modifiersOfDownKeys();
}

void RawKeyTranslator::setXTestKeyboards(const QList<int>& deviceIds)
{
    xtestKeyboards = deviceIds;
}

void RawKeyTranslator::setKeysDown(const std::bitset<256>& keys)
{
    down = keys;
    mods = modifiersOfDownKeys();
}

std::optional<KeyMonitor::Event> RawKeyTranslator::translate(Raw type, quint32 detail, int sourceId,
                                                             double now)
{
    using Kind = KeyMonitor::Event::Kind;
    if (type == Raw::buttonPress) {
        if (detail != 1)
            return std::nullopt;
        return KeyMonitor::Event{Kind::leftMouseDown, 0, false, mods, now};
    }
    if (detail >= down.size())
        return std::nullopt;
    const bool press = type == Raw::keyPress;
    if (posts && xtestKeyboards.contains(sourceId) && posts->take(quint8(detail), press, now))
        return std::nullopt;

    const bool wasDown = down.test(detail);
    down.set(detail, press);
    if (!KeyCodes::modifierForKeysym(keymap[detail]).isEmpty()) {
        if (press && wasDown)
            return std::nullopt; // a held modifier repeating
        mods = modifiersOfDownKeys();
        return KeyMonitor::Event{Kind::modifiers, 0, false, mods, now};
    }
    const quint16 code = KeyCodes::macFromX(detail).value_or(KeyMonitor::unmappedKey);
    if (press)
        return KeyMonitor::Event{Kind::keyDown, code, wasDown, mods, now};
    return KeyMonitor::Event{Kind::keyUp, code, false, mods, now};
}

ModifierKeys RawKeyTranslator::modifiersOfDownKeys() const
{
    // Two keys may stand for one modifier (Caps Lock made a second Control): the modifier
    // stays down until both are up.
    ModifierKeys m;
    for (size_t k = 0; k < down.size(); ++k) {
        if (down.test(k))
            m.insert(KeyCodes::modifierForKeysym(keymap[k]));
    }
    return m;
}
