#pragma once
// Synthetic key presses into whatever window has the focus.
#include <QtGlobal>

// Event-flag bits of the core (macOS event flags). Command stands for the platform's
// command modifier, which is Control on Linux.
namespace EventFlags {
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;
} // namespace EventFlags

class KeySender
{
public:
    virtual ~KeySender() = default;
    // One press and release of a core key code with the given modifier flags. Modifiers the
    // user still holds are lifted for the press and put back after it, so the focused window
    // sees exactly this chord. A key without an X counterpart is not sent.
    virtual void sendKey(quint16 keyCode, quint64 flags) = 0;
};
