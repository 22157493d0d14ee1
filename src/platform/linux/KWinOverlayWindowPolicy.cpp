#include "platform/linux/KWinOverlayWindowPolicy.h"

#include "core/common/Log.h"
#include "platform/linux/KWinScript.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The pill's window is a new KWin window at each showing (hiding unmaps the surface); KWin
// activates it as it appears. The window active before it gets the focus back at once, and
// the pill asks where it belongs.
const char* overlayScript = R"(
var ombrixPrevious = ombrixOverlay(workspace.activeClient) ? null : workspace.activeClient;
workspace.clientRemoved.connect(function (w) {
    if (w === ombrixPrevious)
        ombrixPrevious = null;
});
workspace.clientActivated.connect(function (w) {
    if (!w)
        return;
    if (!ombrixOverlay(w)) {
        ombrixPrevious = w;
        return;
    }
    w.keepAbove = true;
    w.skipTaskbar = true;
    w.skipPager = true;
    w.skipSwitcher = true;
    if (ombrixPrevious)
        workspace.activeClient = ombrixPrevious;
    var pointer = workspace.cursorPos;
    ombrixCall("frame", JSON.stringify({ x: pointer.x, y: pointer.y }), function (answer) {
        var frame = answer ? JSON.parse(answer) : null;
        if (frame && !w.deleted)
            w.frameGeometry = { x: frame.x, y: frame.y, width: w.width, height: w.height };
    });
});
)";

} // namespace

KWinOverlayWindowPolicy::KWinOverlayWindowPolicy(QDBusConnection bus, QObject* parent)
    : QObject(parent)
{
    m_script = std::make_unique<KWinScript>(
        bus, QStringLiteral("ombrix-overlay"),
        [this](const QString& method, const QString& payload) {
            if (method != u"frame" || m_frame.isNull())
                return QString();
            QRect placed = m_frame;
            const QJsonObject pointer = QJsonDocument::fromJson(payload.toUtf8()).object();
            if (m_frameForPointer && pointer.contains(u"x") && pointer.contains(u"y"))
                placed = m_frameForPointer(
                    QPoint(pointer.value(u"x").toInt(), pointer.value(u"y").toInt()));
            const QJsonObject frame{{"x", placed.x()},
                                    {"y", placed.y()},
                                    {"width", placed.width()},
                                    {"height", placed.height()}};
            return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
        });
    if (!m_script->load(QString::fromUtf8(overlayScript)))
        qCInfo(logApp) << "KWin 스크립트를 올리지 못해 알약 창이 포커스를 가져갈 수 있습니다";
}

KWinOverlayWindowPolicy::~KWinOverlayWindowPolicy() = default;

bool KWinOverlayWindowPolicy::isConnected() const
{
    return m_script->isLoaded();
}

Qt::WindowFlags KWinOverlayWindowPolicy::windowFlags() const
{
    // What Qt's Wayland platform honours: no decoration, and an empty input region so clicks
    // reach the window below. Focus and stacking are the script's.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
           Qt::NoDropShadowWindowHint;
}

void KWinOverlayWindowPolicy::willShow(const QRect& frame, FrameForPointer frameForPointer)
{
    m_frame = frame;
    m_frameForPointer = std::move(frameForPointer);
}
