#pragma once
// How the recording pill's window keeps out of the way: what the window system is told when
// the window is made, and where it is to show. On X11 the window manager is bypassed and the
// window moves itself; a Wayland compositor places windows itself and decides their focus, so
// there the policy tells the compositor (its scripting, where it has one). GUI thread.
#include <QPoint>
#include <QRect>
#include <Qt>

#include <functional>

class OverlayWindowPolicy
{
public:
    virtual ~OverlayWindowPolicy() = default;

    // The flags the window is made with.
    virtual Qt::WindowFlags windowFlags() const = 0;
    // The frame for a pointer at a point: the bottom centre of the screen under it.
    using FrameForPointer = std::function<QRect(QPoint pointer)>;

    // The frame, in the window system's coordinates, the window is about to show in. A Wayland
    // client knows the pointer only over its own windows, so a policy whose compositor tells
    // where the pointer is places the window at frameForPointer(that point) instead, when
    // given one.
    virtual void willShow(const QRect& frame, FrameForPointer frameForPointer) = 0;
};
