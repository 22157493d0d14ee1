#pragma once
// The overlay's window: frameless, above every other window, never focused, never activated,
// transparent for the mouse and on no taskbar, as its window policy has the window system
// keep it. It hosts one OverlayView at a time.
#include "platform/OverlayWindowPolicy.h"

#include <QWidget>

class OverlayView;

class OverlayPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayPanel(OverlayWindowPolicy& policy);
    ~OverlayPanel() override;

    // Takes the view and drops the earlier one; null leaves the panel empty.
    void setContent(OverlayView* view);
    OverlayView* content() const { return m_view; }

    // Without a compositor a translucent window shows black where it is transparent, so the
    // window is then shaped to the pill's outline.
    void setTranslucent(bool translucent);
    bool translucent() const { return m_translucent; }

    // Puts the panel at the frame, in the window system's coordinates, for its next showing;
    // frameForPointer gives the frame for another pointer position, for a window system that
    // knows the pointer better than the application does.
    void place(const QRect& frame, OverlayWindowPolicy::FrameForPointer frameForPointer = {});
    // Shows the panel on top of everything without activating it.
    void orderFront();
    void orderOut();

private:
    void updateShape();

    OverlayWindowPolicy& m_policy;
    OverlayView* m_view = nullptr;
    bool m_translucent = true;
};
