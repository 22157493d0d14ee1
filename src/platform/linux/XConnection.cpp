#include "platform/linux/XConnection.h"

#include <QtGlobal>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <cstring>

void XDisplayCloser::operator()(Display* d) const
{
    if (d)
        XCloseDisplay(d);
}

bool x11ServerReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return bool(XDisplayPtr(XOpenDisplay(nullptr)));
}

namespace XKeyboard {

XDisplayPtr open()
{
    // A user who forces Qt's X11 platform in a Wayland session has chosen the X11 road.
    const bool forcedX11 = qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(u"xcb");
    if (!forcedX11 && (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland" ||
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return nullptr;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    return XDisplayPtr(XOpenDisplay(nullptr));
}

std::array<quint32, 256> keymap(Display* display)
{
    std::array<quint32, 256> out{};
    int min = 0, max = 0;
    XDisplayKeycodes(display, &min, &max);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(display, KeyCode(min), max - min + 1, &per);
    if (!syms)
        return out;
    for (int k = min; k <= max && k < int(out.size()); ++k)
        out[size_t(k)] = quint32(syms[(k - min) * per]);
    XFree(syms);
    return out;
}

std::bitset<256> keysDown(Display* display)
{
    char bits[32] = {};
    XQueryKeymap(display, bits);
    std::bitset<256> out;
    for (int k = 0; k < 256; ++k)
        out.set(size_t(k), (bits[k / 8] >> (k % 8)) & 1);
    return out;
}

std::bitset<256> keysDownPhysically(Display* display)
{
    std::bitset<256> out;
    int n = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &n);
    for (int i = 0; i < n; ++i) {
        if (info[i].use != XISlaveKeyboard || !info[i].enabled ||
            (info[i].name && std::strstr(info[i].name, "XTEST keyboard")))
            continue;
        XDevice* device = XOpenDevice(display, XID(info[i].deviceid));
        if (!device)
            continue;
        if (XDeviceState* state = XQueryDeviceState(display, device)) {
            const XInputClass* c = state->data;
            for (int j = 0; j < state->num_classes; ++j) {
                if (c->c_class == KeyClass) {
                    const auto* keys = reinterpret_cast<const XKeyState*>(c);
                    for (int k = 0; k < 256 && k < keys->num_keys; ++k)
                        if ((keys->keys[k / 8] >> (k % 8)) & 1)
                            out.set(size_t(k));
                }
                c = reinterpret_cast<const XInputClass*>(reinterpret_cast<const char*>(c) +
                                                         c->length);
            }
            XFreeDeviceState(state);
        }
        XCloseDevice(display, device);
    }
    if (info)
        XIFreeDeviceInfo(info);
    return out;
}

QList<int> xtestKeyboards(Display* display)
{
    QList<int> out;
    int n = 0;
    XIDeviceInfo* info = XIQueryDevice(display, XIAllDevices, &n);
    for (int i = 0; i < n; ++i) {
        // The server names them "<master> XTEST keyboard"; no flag tells them apart.
        if (info[i].use == XISlaveKeyboard && info[i].name &&
            std::strstr(info[i].name, "XTEST keyboard"))
            out.append(info[i].deviceid);
    }
    if (info)
        XIFreeDeviceInfo(info);
    return out;
}

} // namespace XKeyboard
