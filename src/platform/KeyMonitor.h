#pragma once
// Listen-only watch of the whole session's keyboard (and left mouse button), whatever window
// has the focus. Key codes and modifier sets arrive in the core's form (KeyCodes.h).
#include "core/shortcuts/ModifierKeys.h"

#include <QtGlobal>

#include <functional>

class KeyMonitor
{
public:
    struct Event
    {
        enum class Kind { keyDown, keyUp, modifiers, leftMouseDown };
        Kind kind = Kind::keyDown;
        quint16 keyCode = 0;    // keyDown and keyUp
        bool isRepeat = false;  // keyDown: the key was already down
        ModifierKeys modifiers; // the modifier keys down after this event
        double at = 0;          // seconds of system uptime when the event was read
        bool operator==(const Event&) const = default;
    };
    // Core key code given to keys that have no place in the key table, so they still count
    // as "some other key" without matching any shortcut.
    static constexpr quint16 unmappedKey = 0xffff;

    using Handler = std::function<void(const Event&)>;

    virtual ~KeyMonitor() = default;
    // Starts watching; the handler then runs on the monitor's own thread for every event,
    // in order. True when it runs (already or now); false when the session offers no way to
    // watch (no X display, no XInput2, a Wayland session). A second call keeps the first
    // handler. There is no stop: the monitor lives as long as the process.
    virtual bool start(Handler handler) = 0;
    virtual bool isRunning() const = 0;
};
