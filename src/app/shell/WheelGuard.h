#pragma once
// Keeps the mouse wheel from changing a setting by itself: over a combo box, spin box or
// slider of a guarded window that does not have the keyboard focus, the wheel scrolls what
// holds the control (the pane) instead. A control with the focus, which the user chose by
// clicking or tabbing to it, still takes the wheel. A wheel turn never moves the focus.
class QWidget;

namespace WheelGuard {

// Guards every such control the window holds, now or later. Safe to call more than once.
void install(QWidget* window);

} // namespace WheelGuard
