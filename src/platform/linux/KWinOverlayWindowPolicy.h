#pragma once
// The pill's window in a Plasma Wayland session. Qt's window flags do not keep a Wayland
// window from taking the focus, and a window cannot place itself, so a KWin script of ours,
// loaded at run time and unloaded with this object (the user's own window rules are never
// written), watches for the pill's window (our process, the pill's title): keeps it above,
// off the taskbar, pager and switcher, hands the focus back to the window that had it (the
// latest other one still open, should that one close while the pill shows), and puts the pill
// at the frame for the pointer where KWin has it (this process knows the pointer only over its
// own windows), else at the frame it was shown for. KWin 5.27 lets a script act only once the
// window is active, and the script may activate another window only once KWin is done with
// that activation, so the window that had the focus sees it leave and come back a moment
// later.
#include "platform/OverlayWindowPolicy.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

class KWinScript;

class KWinOverlayWindowPolicy : public QObject, public OverlayWindowPolicy
{
    Q_OBJECT
public:
    explicit KWinOverlayWindowPolicy(QDBusConnection bus = QDBusConnection::sessionBus(),
                                     QObject* parent = nullptr);
    ~KWinOverlayWindowPolicy() override;

    // Whether the script runs in KWin.
    bool isConnected() const;

    Qt::WindowFlags windowFlags() const override;
    void willShow(const QRect& frame, FrameForPointer frameForPointer) override;

private:
    std::unique_ptr<KWinScript> m_script;
    QRect m_frame;
    FrameForPointer m_frameForPointer;
};
