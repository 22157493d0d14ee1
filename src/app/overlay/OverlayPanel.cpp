#include "app/overlay/OverlayPanel.h"

#include "app/overlay/OverlayView.h"
#include "app/overlay/RecordingOverlay.h"

#include <QPainterPath>
#include <QRegion>

OverlayPanel::OverlayPanel(OverlayWindowPolicy& policy)
    : QWidget(nullptr, policy.windowFlags())
    , m_policy(policy)
{
    // The window system's side (focus, stacking, placement) is the policy's; these make sure
    // clicks reach the window below and nothing here asks for the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // A compositor's script of ours recognises the window by this title and our process.
    setWindowTitle(QStringLiteral("Parlora"));
    setFixedSize(RecordingOverlay::panelWidth, RecordingOverlay::panelHeight);
}

OverlayPanel::~OverlayPanel() = default;

void OverlayPanel::setContent(OverlayView* next)
{
    if (m_view == next)
        return;
    delete m_view;
    m_view = next;
    if (m_view) {
        m_view->setParent(this);
        m_view->setGeometry(rect());
        connect(m_view, &OverlayView::pillRectChanged, this, &OverlayPanel::updateShape);
        m_view->show();
    }
    updateShape();
}

void OverlayPanel::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    updateShape();
}

void OverlayPanel::updateShape()
{
    if (m_translucent || !m_view) {
        clearMask();
        return;
    }
    const QRectF pill = m_view->pillRect();
    QPainterPath capsule;
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QRegion shape(capsule.toFillPolygon().toPolygon());
    if (shape != mask())
        setMask(shape);
}

void OverlayPanel::place(const QRect& frame, OverlayWindowPolicy::FrameForPointer frameForPointer)
{
    // Where the window cannot place itself the size still counts; the policy puts it there.
    setGeometry(frame);
    m_policy.willShow(frame, std::move(frameForPointer));
}

void OverlayPanel::orderFront()
{
    // A window being mapped goes on top of its siblings; one already up is raised again.
    if (isVisible())
        raise();
    else
        show();
}

void OverlayPanel::orderOut()
{
    hide();
}
