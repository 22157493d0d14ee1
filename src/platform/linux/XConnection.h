#pragma once
// A private connection to the X server, and what the key monitor and key sender read of the
// keyboard through it. Each user owns its connection and uses it on one thread only.
#include <QList>
#include <QtGlobal>

#include <array>
#include <bitset>
#include <memory>

typedef struct _XDisplay Display;

struct XDisplayCloser
{
    void operator()(Display* d) const;
};
using XDisplayPtr = std::unique_ptr<Display, XDisplayCloser>;

// Whether an X server answers at $DISPLAY, XWayland included. False when DISPLAY is unset.
bool x11ServerReachable();

namespace XKeyboard {

// A new connection to $DISPLAY; null without X, or in a Wayland session (unless Qt's X11
// platform was forced), where an X server (XWayland) sees only the keys typed into its own
// windows. When the server goes away, the connection is lost rather than the process ended
// from the thread that noticed: Xlib's default ends it there with exit(), running the
// process's destructors under the feet of every other thread.
XDisplayPtr open();
// Whether the connection's server went away; every call on it then does nothing.
bool lost(Display* display);
// The first keysym of every key code.
std::array<quint32, 256> keymap(Display* display);
// The keys down now, on any keyboard.
std::bitset<256> keysDown(Display* display);
// The keys held on the keyboards a person types on (every slave keyboard but the XTest
// ones); XTest posts change the keyboards' shared state, not these.
std::bitset<256> keysDownPhysically(Display* display);
// Device ids of the XTest slave keyboards, through which XTest posts arrive.
QList<int> xtestKeyboards(Display* display);

} // namespace XKeyboard
