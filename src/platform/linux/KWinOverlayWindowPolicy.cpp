#include "platform/linux/KWinOverlayWindowPolicy.h"

#include "core/common/Log.h"
#include "platform/linux/KWinScript.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The pill's window is a new KWin window at each showing (hiding unmaps the surface); KWin
// activates it as it appears, and again when the window in front closes while the pill shows
// (the pill is next in the focus chain). The focus goes back to the latest other window still
// open, and the pill asks where it belongs.
// The focus is handed back from the event loop, never inside KWin's activation signal: KWin
// emits it while it activates a window or takes down a closing one, and activating another
// window from there left KWin a freed window in its stacking order (it crashed as the closing
// window's client went, after logging "takeActivity: not shown"). A timer owned by the script
// lives as long as the script.
const char* overlayScript = R"(
var ombrixEarlier = [];
function ombrixForget(w) {
    var i = ombrixEarlier.indexOf(w);
    if (i >= 0)
        ombrixEarlier.splice(i, 1);
}
if (workspace.activeClient && !ombrixOverlay(workspace.activeClient))
    ombrixEarlier.push(workspace.activeClient);
workspace.clientRemoved.connect(ombrixForget);
var ombrixActivePill = null;
var ombrixHandBack = new QTimer();
ombrixHandBack.singleShot = true;
ombrixHandBack.interval = 0;
ombrixHandBack.timeout.connect(function () {
    var pill = ombrixActivePill;
    ombrixActivePill = null;
    // Only while the pill still has the focus: the user may have chosen a window since.
    if (!pill || workspace.activeClient !== pill)
        return;
    for (var i = ombrixEarlier.length - 1; i >= 0; --i) {
        var earlier = ombrixEarlier[i];
        if (!earlier.deleted && !earlier.minimized) {
            workspace.activeClient = earlier;
            return;
        }
    }
});
workspace.clientActivated.connect(function (w) {
    if (!w)
        return;
    if (!ombrixOverlay(w)) {
        ombrixForget(w);
        ombrixEarlier.push(w);
        return;
    }
    w.keepAbove = true;
    w.skipTaskbar = true;
    w.skipPager = true;
    w.skipSwitcher = true;
    ombrixActivePill = w;
    ombrixHandBack.start();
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
