/*
 * Keeps track of the application in front by loading a script into KWin and handling what it
 * reports. The constructor sends the script; each "front" call then passes through onCall(),
 * parse() and identify(), and ends in m_front (the window) and m_last (the application). The
 * getters return these stored values without asking KWin, so they are empty until the first
 * report.
 */
#include "platform/linux/KWinFrontAppMonitor.h"

#include "core/common/Log.h"
#include "platform/linux/KWinScript.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reports the active window once at start and then on each activation. A moment with no
// active window (between two) is not reported: the front stays what it was, as on X11.
const char* monitorScript = R"(
function ombrixReportFront(w) {
    if (w && !ombrixOverlay(w))
        ombrixCall("front", JSON.stringify(ombrixFacts(w)));
}
workspace.clientActivated.connect(ombrixReportFront);
ombrixReportFront(workspace.activeClient);
)";

} // namespace

QString KWinFrontAppMonitor::factsFunction()
{
    // String() makes the ids and class names plain text in the JSON: parse() reads them with
    // toString(), which gives an empty string for any other JSON type. The keys must stay the same
    // as those in parse().
    return QStringLiteral(R"(
function ombrixFacts(w) {
    return { pid: w.pid, caption: w.caption, resourceClass: String(w.resourceClass),
             resourceName: String(w.resourceName), desktopFileName: String(w.desktopFileName),
             id: String(w.internalId), stacking: w.stackingOrder };
}
)");
}

KWinFrontAppMonitor::KWinFrontAppMonitor(QObject* parent, QDBusConnection bus,
                                         DesktopEntries entries, QString procRoot)
    : FrontAppMonitor(parent)
    , m_identity(std::move(entries), std::move(procRoot))
{
    // The object is kept even when loading fails, so isConnected() can ask it without a null
    // check.
    m_script = std::make_unique<KWinScript>(
        bus, QStringLiteral("ombrix-front-app"),
        [this](const QString& method, const QString& payload) { return onCall(method, payload); });
    if (!m_script->load(factsFunction() + QString::fromUtf8(monitorScript)))
        qCInfo(logApp) << "KWin 스크립트를 올리지 못해 앞의 앱을 알 수 없습니다";
}

KWinFrontAppMonitor::~KWinFrontAppMonitor() = default;

bool KWinFrontAppMonitor::isConnected() const
{
    return m_script->isLoaded();
}

std::optional<KWinFrontAppMonitor::WindowFacts> KWinFrontAppMonitor::parse(const QString& payload)
{
    // Malformed JSON, an empty payload and an array all end as an empty object, hence none. A
    // missing field only keeps its empty or zero value.
    const QJsonObject o = QJsonDocument::fromJson(payload.toUtf8()).object();
    if (o.isEmpty())
        return std::nullopt;
    WindowFacts facts;
    facts.pid = qint64(o.value(u"pid").toDouble());
    facts.caption = o.value(u"caption").toString();
    facts.resourceClass = o.value(u"resourceClass").toString();
    facts.resourceName = o.value(u"resourceName").toString();
    facts.desktopFileName = o.value(u"desktopFileName").toString();
    facts.id = o.value(u"id").toString();
    facts.stacking = o.value(u"stacking").toInt();
    return facts;
}

WindowAppIdentity::Facts KWinFrontAppMonitor::identityFacts(const WindowFacts& facts)
{
    // A Wayland window's app id is meant to be its desktop-entry id, and KWin hands it over
    // as the class; an X client's class is its WM_CLASS. Either way the entries decide.
    WindowAppIdentity::Facts f;
    f.pid = facts.pid;
    f.wmClass = facts.resourceClass;
    f.wmInstance = facts.resourceName;
    return f;
}

RunningApp KWinFrontAppMonitor::identify(const WindowFacts& facts)
{
    return m_identity.identify(identityFacts(facts));
}

std::optional<RunningApp> KWinFrontAppMonitor::frontmostApplication()
{
    return m_last;
}

std::optional<RunningApp> KWinFrontAppMonitor::waitForFront(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Reports arrive as D-Bus calls, so the event loop must run for m_last to be filled. Other
    // events are handled too, so callers must expect their slots to run during the wait.
    while (!m_last && isConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(qMax<qint64>(1, deadline.remainingTime())));
    return m_last;
}

std::optional<QString> KWinFrontAppMonitor::frontCaption() const
{
    if (!m_front)
        return std::nullopt;
    // The script listens to activations only: a title that changed since then is not seen here.
    return m_front->caption;
}

QString KWinFrontAppMonitor::onCall(const QString& method, const QString& payload)
{
    if (method != u"front")
        return {};
    const std::optional<WindowFacts> facts = parse(payload);
    // Without a process id and a class there is nothing to name the application by; the previous
    // front stays.
    if (!facts || (facts->pid == 0 && facts->resourceClass.isEmpty()))
        return {};
    m_front = facts;
    const RunningApp front = identify(*facts);
    // Compared before m_last is overwritten. Another window of the same application and process
    // updates the caption without a signal; the first report finds no m_last and does signal.
    const bool sameApp = m_last && m_last->pid == front.pid && m_last->bundleID == front.bundleID;
    m_last = front;
    if (!sameApp)
        Q_EMIT applicationActivated(front);
    return {};
}
