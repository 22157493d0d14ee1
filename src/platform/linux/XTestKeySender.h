#pragma once
// The key sender on X11: XTest fake key events over a connection of its own. Every event is
// noted in the shared OwnKeyPosts first, so the key monitor knows it for ours.
#include "platform/KeySender.h"
#include "platform/linux/OwnKeyPosts.h"
#include "platform/linux/XConnection.h"

#include <array>
#include <memory>

class XTestKeySender : public KeySender
{
public:
    explicit XTestKeySender(std::shared_ptr<OwnKeyPosts> posts);
    void sendKey(quint16 keyCode, quint64 flags) override;

private:
    bool connect();
    void post(quint8 keyCode, bool press);

    std::shared_ptr<OwnKeyPosts> m_posts;
    XDisplayPtr m_display;
    std::array<quint32, 256> m_keymap{};
};
