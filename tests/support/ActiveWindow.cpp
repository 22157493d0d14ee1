/*
 * Opens its own X connection for each call, searches the direct children of the root window for
 * one that carries the given process id and a class hint, and writes that window into
 * _NET_ACTIVE_WINDOW on the root. Both public functions share this path and differ in one flag,
 * which also demands a viewable window, raises it and gives it the input focus. No state outlives
 * a call.
 */
#include "ActiveWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>

namespace ActiveWindow {
namespace {

std::optional<qint64> pidOf(Display* display, Window window, Atom pidAtom)
{
    // Xlib hands back format 32 items as C longs, eight bytes each on 64-bit Linux, hence the cast
    // to unsigned long. An absent property still returns Success, but with n at 0, so the result
    // stays empty.
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<qint64> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == Success &&
        data && n == 1 && format == 32)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

bool hasClass(Display* display, Window window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

// Finds the top-level window of the process and makes it the active one; with `focus`, gives it
// the input focus as well.
bool activate(qint64 pid, bool focus)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        return false;
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Window rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, root, &rootOut, &parent, &children, &count))
        return false;
    // A toolkit's group leader carries the process too, but is never shown: the focus goes
    // to a window on screen.
    const auto shown = [d](Window w) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
    };
    std::optional<Window> found;
    // XQueryTree lists children bottom to top and the first match ends the search, so of two
    // matching windows the lower one is taken. An empty pid never equals the argument.
    for (unsigned i = 0; i < count && !found; ++i)
        if (pidOf(d, children[i], pidAtom) == pid && hasClass(d, children[i]) &&
            (!focus || shown(children[i])))
            found = children[i];
    if (children)
        XFree(children);
    if (!found)
        return false;
    const Window w = *found;
    // Focusing a window that is not viewable is a BadMatch error in X, which the shown() test
    // above guards against.
    if (focus) {
        XRaiseWindow(d, w);
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    XChangeProperty(d, root, XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&w), 1);
    XSync(d, False);
    return true;
}

} // namespace

bool activateWindowOf(qint64 pid)
{
    return activate(pid, false);
}

bool focusWindowOf(qint64 pid)
{
    return activate(pid, true);
}

} // namespace ActiveWindow
