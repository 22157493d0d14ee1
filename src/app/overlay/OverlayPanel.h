#pragma once
// The overlay's window: frameless, above every other window, never focused, never activated,
// transparent for the mouse, on no taskbar and moved by no window manager. It hosts one
// OverlayView at a time.
#include <QWidget>

class OverlayView;

class OverlayPanel : public QWidget
{
    Q_OBJECT
public:
    OverlayPanel();
    ~OverlayPanel() override;

    // Takes the view and drops the earlier one; null leaves the panel empty.
    void setContent(OverlayView* view);
    OverlayView* content() const { return m_view; }

    // Without a compositor a translucent window shows black where it is transparent, so the
    // window is then shaped to the pill's outline.
    void setTranslucent(bool translucent);
    bool translucent() const { return m_translucent; }

    // Shows the panel on top of everything without activating it.
    void orderFront();
    void orderOut();

private:
    void updateShape();

    OverlayView* m_view = nullptr;
    bool m_translucent = true;
};
