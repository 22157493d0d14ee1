#pragma once
// Turns the raw key and button events of the X server into the key monitor's events. Raw
// events carry neither modifier state nor an auto-repeat flag one can rely on, so it keeps
// the keys that are down itself and reads modifiers from the keysym of each key. Events of
// the XTest device that this process posted itself are dropped. Used on the monitor's thread
// only; free of X calls so it can be driven without a display.
#include "platform/KeyMonitor.h"
#include "platform/linux/OwnKeyPosts.h"

#include <QList>

#include <array>
#include <bitset>
#include <memory>
#include <optional>

class RawKeyTranslator
{
public:
    enum class Raw { keyPress, keyRelease, buttonPress };

    explicit RawKeyTranslator(std::shared_ptr<OwnKeyPosts> posts);

    // The first keysym of every key code (index = X key code), read from the server's
    // keyboard mapping; replaced whenever the mapping changes.
    void setKeymap(const std::array<quint32, 256>& keysyms);
    // The XTest keyboards of the session, through which our own posts arrive.
    void setXTestKeyboards(const QList<int>& deviceIds);
    // Keys already down when watching starts.
    void setKeysDown(const std::bitset<256>& down);

    std::optional<KeyMonitor::Event> translate(Raw type, quint32 detail, int sourceId, double now);
    ModifierKeys modifiers() const { return m_mods; }

private:
    ModifierKeys modifiersOfDownKeys() const;

    std::shared_ptr<OwnKeyPosts> m_posts;
    std::array<quint32, 256> m_keymap{};
    QList<int> m_xtestKeyboards;
    std::bitset<256> m_down;
    ModifierKeys m_mods;
};
