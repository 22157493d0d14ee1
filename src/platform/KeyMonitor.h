#pragma once
// Listen-only watch of the whole session's keyboard (and left mouse button), whatever window
// has the focus. Key codes and modifier sets arrive in the core's form (KeyCodes.h).
#include "core/shortcuts/ModifierKeys.h"
#include "core/shortcuts/Shortcut.h"

#include <QList>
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

    // The shortcuts an owner reacts to. A monitor that sees every key ignores them; one that
    // can only ask the desktop for shortcuts (a Wayland session) asks for these and delivers
    // each one's presses and releases as the keys that make it.
    struct Wants
    {
        QList<Shortcut> shortcuts; // for the whole run
        QList<Shortcut> meanwhile; // for a short while, taken from the applications only then
        bool operator==(const Wants&) const = default;
    };

    virtual ~KeyMonitor() = default;
    // Starts watching; the handler of `owner` then runs on the monitor's own thread for every
    // event, in order. True when it runs (already or now); false when the session offers no
    // way to watch (no X display, no XInput2, a Wayland session), or after stop(). A second
    // call of the same owner keeps its first handler; a monitor of one handler keeps the
    // first owner's.
    virtual bool start(const void* owner, Handler handler) = 0;
    // Once this returns the owner's handler never runs again, and a call of it under way has
    // ended: an owner calls it before it goes. Not from within a handler.
    virtual void remove(const void* owner) = 0;
    // Stops watching and joins the monitor's thread: no handler runs once it returns. The
    // first step of the application's termination, while every handler's owner still lives.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Replaces what `owner` wants; nothing wanted is an owner at rest. Any thread, also from
    // within a handler; it takes effect soon after, not before returning.
    virtual void declare(const void* owner, Wants wants)
    {
        Q_UNUSED(owner);
        Q_UNUSED(wants);
    }
    // The declared shortcuts the desktop would not take (Fn, a chord it cannot express, one
    // it refused); always empty for a monitor that sees every key. Any thread.
    virtual QList<Shortcut> refused() const { return {}; }
    // Runs on the GUI thread whenever `refused` may have changed. Set once, before start.
    virtual void setRefusedChanged(std::function<void()> handler) { Q_UNUSED(handler); }
};
