#include "platform/linux/XConnection.h"

#include "core/common/Log.h"

#include <QMutex>
#include <QSet>
#include <QtGlobal>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <cstring>
#include <mutex>

namespace {

QMutex lostLock;
QSet<Display*> ownDisplays;  // opened by XKeyboard::open; guarded by lostLock
QSet<Display*> lostDisplays; // of those, the ones whose server went away
XIOErrorHandler otherHandler = nullptr;

// Xlib's I/O error handler is one for the process, and its default ends the process. Ours
// lets our own connections be lost; any other (Qt's) goes on to the handler it had.
int ioError(Display* display)
{
    {
        QMutexLocker locker(&lostLock);
        if (ownDisplays.contains(display)) {
            if (!lostDisplays.contains(display))
                qCWarning(logApp) << "the X server went away";
            lostDisplays.insert(display);
            return 0;
        }
    }
    return otherHandler ? otherHandler(display) : 0;
}

// Called by Xlib after the handler instead of exit(); once it returns, the connection is
// marked dead and Xlib's calls on it return at once.
void connectionLost(Display*, void*) {}

} // namespace

void XDisplayCloser::operator()(Display* d) const
{
    {
        QMutexLocker locker(&lostLock);
        ownDisplays.remove(d);
        lostDisplays.remove(d);
    }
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
    static std::once_flag installed;
    std::call_once(installed, [] { otherHandler = XSetIOErrorHandler(ioError); });
    XDisplayPtr display(XOpenDisplay(nullptr));
    if (display) {
        QMutexLocker locker(&lostLock);
        ownDisplays.insert(display.get());
        XSetIOErrorExitHandler(display.get(), connectionLost, nullptr);
    }
    return display;
}

bool lost(Display* display)
{
    QMutexLocker locker(&lostLock);
    return lostDisplays.contains(display);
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
