/*
 * Lists and activates windows, names the applications behind them and sends key strokes in a KWin
 * session. Window questions go through ask(), which loads a short script into KWin and runs the
 * event loop until it answers; windows() and activeWindow() turn the answer into facts, and the
 * other queries build on those two. No window facts are cached, so each query is a new round trip.
 * Keys take a separate way: canSendKeys() gets the keyboard granted, then sendKey() sends keysyms
 * through it.
 */
#include "platform/linux/KWinHelperDesk.h"

#include "core/common/Log.h"
#include "core/handoff/PlexoKeys.h"
#include "platform/linux/KWinScript.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <X11/keysym.h>

namespace {

// The managed windows an application has, not the desktop's own (panels, desktop,
// notifications) nor a recording pill, which shows no application of its own.
const char* windowsScript = R"(
function ombrixListed(w) {
    return !w.specialWindow && !(w.caption === ombrix.overlayCaption && w.skipTaskbar);
}
var ombrixList = workspace.clientList();
var ombrixOut = [];
for (var i = 0; i < ombrixList.length; ++i)
    if (ombrixListed(ombrixList[i]))
        ombrixOut.push(ombrixFacts(ombrixList[i]));
ombrixCall("answer", JSON.stringify(ombrixOut));
)";

// No active window is answered with an empty string, so that ask() returns at once instead of
// running into its time-out.
const char* activeScript = R"(
var ombrixActive = workspace.activeClient;
ombrixCall("answer", ombrixActive ? JSON.stringify(ombrixFacts(ombrixActive)) : "");
)";

// Brings the window with the id forward: the script acts for the user, as a pager does.
const char* activateScript = R"(
var ombrixFound = false;
var ombrixAll = workspace.clientList();
for (var i = 0; i < ombrixAll.length; ++i) {
    var w = ombrixAll[i];
    if (String(w.internalId) !== ombrixTarget)
        continue;
    if (w.minimized)
        w.minimized = false;
    workspace.activeClient = w;
    ombrixFound = true;
}
ombrixCall("answer", ombrixFound ? "1" : "0");
)";

QString quoted(const QString& text)
{
    // Lets the JSON writer do the escaping, then cuts off the array's brackets: a"b becomes
    // ["a\"b"] and then "a\"b", a literal the script can hold.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

// The keyboard is borrowed here and has to outlive this object.
KWinHelperDesk::KWinHelperDesk(RemoteKeyboard& keyboard, QDBusConnection bus,
                               DesktopEntries entries, QString procRoot)
    : m_keyboard(keyboard)
    , m_bus(std::move(bus))
    , m_identity(std::move(entries), std::move(procRoot))
{}

// Takes ownership of the keyboard, which must not be null: m_keyboard is bound to what it points
// to. For that, m_ownKeyboard has to be declared before m_keyboard in the class.
KWinHelperDesk::KWinHelperDesk(std::unique_ptr<RemoteKeyboard> keyboard, QDBusConnection bus)
    : m_ownKeyboard(std::move(keyboard))
    , m_keyboard(*m_ownKeyboard)
    , m_bus(std::move(bus))
{}

KWinHelperDesk::~KWinHelperDesk() = default;

std::optional<QString> KWinHelperDesk::ask(const QString& body)
{
    // Declared before the script, whose callback writes to it by reference, so that it is
    // destroyed after the script.
    std::optional<QString> answer;
    // Process id and counter give each question a script name of its own: the third one of process
    // 4242 is "ombrix-helper-4242-3".
    KWinScript script(m_bus,
                      QStringLiteral("ombrix-helper-%1-%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(++m_questions),
                      [&answer](const QString& method, const QString& payload) {
                          if (method == u"answer")
                              answer = payload;
                          return QString();
                      });
    if (!script.load(KWinFrontAppMonitor::factsFunction() + body))
        return std::nullopt;
    const QDeadlineTimer deadline(answerTimeoutMs);
    // The answer is a D-Bus call, so events must be processed to receive it. An empty answer still
    // ends the wait, as only an unset one means silence.
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(qMax<qint64>(1, deadline.remainingTime())));
    if (!answer)
        qCWarning(logApp) << "KWin이 창 목록에 답하지 않았습니다";
    return answer;
}

QList<KWinFrontAppMonitor::WindowFacts> KWinHelperDesk::windows()
{
    QList<KWinFrontAppMonitor::WindowFacts> list;
    const std::optional<QString> answer = ask(QString::fromUtf8(windowsScript));
    // A question that failed looks the same to callers as a desktop without windows: an empty
    // list.
    if (!answer)
        return list;
    for (const QJsonValue& value : QJsonDocument::fromJson(answer->toUtf8()).array()) {
        // Each element is written out as JSON again so that parse() remains the one reader of
        // window facts.
        const QString one =
            QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        if (auto facts = KWinFrontAppMonitor::parse(one))
            list << *facts;
    }
    return list;
}

std::optional<KWinFrontAppMonitor::WindowFacts> KWinHelperDesk::activeWindow()
{
    const std::optional<QString> answer = ask(QString::fromUtf8(activeScript));
    if (!answer || answer->isEmpty())
        return std::nullopt;
    return KWinFrontAppMonitor::parse(*answer);
}

QList<RunningApp> KWinHelperDesk::runningApplications()
{
    QList<RunningApp> apps;
    for (const auto& window : windows()) {
        if (window.pid == 0 && window.resourceClass.isEmpty())
            continue;
        const RunningApp app = m_identity.identify(KWinFrontAppMonitor::identityFacts(window));
        // An application with several windows is listed once, at the place of its first window.
        if (!app.bundleID.isEmpty() && !apps.contains(app))
            apps << app;
    }
    return apps;
}

bool KWinHelperDesk::activate(const RunningApp& app)
{
    // The application's top window: the highest of its windows in the stacking order.
    std::optional<KWinFrontAppMonitor::WindowFacts> target;
    for (const auto& window : windows()) {
        if (m_identity.identify(KWinFrontAppMonitor::identityFacts(window)) != app)
            continue;
        // With stacking places 3, 7 and 5 the window at 7 is chosen; on a tie the later one in the
        // list.
        if (!target || window.stacking >= target->stacking)
            target = window;
    }
    if (!target)
        return false;
    // This second script runs after the list was read, so the window may have closed in between;
    // it then answers "0". A time-out also gives false. "1" tells that the window was found and
    // made the active client.
    const std::optional<QString> answer =
        ask(QStringLiteral("var ombrixTarget = %1;\n").arg(quoted(target->id)) +
            QString::fromUtf8(activateScript));
    return answer == u"1";
}

std::optional<RunningApp> KWinHelperDesk::frontApplication()
{
    const auto window = activeWindow();
    if (!window || (window->pid == 0 && window->resourceClass.isEmpty()))
        return std::nullopt;
    return m_identity.identify(KWinFrontAppMonitor::identityFacts(*window));
}

quint64 KWinHelperDesk::windowNumber(const QString& id)
{
    const QUuid uuid(id);
    if (uuid.isNull())
        return 0;
    const QByteArray bytes = uuid.toRfc4122();
    quint64 number = 0;
    // Folds the UUID's 16 bytes into 8 by XOR of its halves, first byte highest: 0x01 in byte 0
    // and 0x03 in byte 8 give 0x02 on top. The cast to quint8 keeps a negative char from spreading
    // its sign over the higher bits.
    for (int i = 0; i < 8; ++i)
        number = (number << 8) | quint8(bytes[i] ^ bytes[i + 8]);
    return number;
}

std::optional<quint64> KWinHelperDesk::frontWindow()
{
    const auto window = activeWindow();
    if (!window)
        return std::nullopt;
    const quint64 number = windowNumber(window->id);
    // 0 stands for "no number": an id that is no UUID, or one whose two halves are equal.
    if (number == 0)
        return std::nullopt;
    return number;
}

std::optional<QString> KWinHelperDesk::frontTitle()
{
    const auto window = activeWindow();
    if (!window || window->caption.isEmpty())
        return std::nullopt;
    return window->caption;
}

bool KWinHelperDesk::canSendKeys()
{
    using State = RemoteKeyboard::State;
    // An earlier refusal is asked again on each call. If a previous call timed out while still
    // asking, this one goes on waiting without a second request.
    if (m_keyboard.state() == State::idle || m_keyboard.state() == State::declined)
        m_keyboard.request();
    // Plasma lends the keyboard without a question; a desktop that asks gets its time.
    const QDeadlineTimer deadline(m_keyboard.asksTheUser() ? 60000 : 5000);
    while (m_keyboard.state() == State::asking && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return m_keyboard.state() == State::granted;
}

std::optional<quint32> KWinHelperDesk::keysymFor(quint16 keyCode)
{
    switch (keyCode) {
    case 36:
        return XK_Return;
    case 48:
        return XK_Tab;
    case 49:
        return XK_space;
    case 53:
        return XK_Escape;
    case 123:
        return XK_Left;
    case 124:
        return XK_Right;
    case 125:
        return XK_Down;
    case 126:
        return XK_Up;
    default:
        break;
    }
    const QMap<QString, quint16>& named = PlexoKeys::named();
    for (int f = 1; f <= 12; ++f) {
        // The 0xffff default marks a name missing from the table; a default of 0 would make it
        // match key code 0. Function keysyms are consecutive, so f5 gives XK_F1 + 4, which is
        // XK_F5.
        if (named.value(QStringLiteral("f%1").arg(f), 0xffff) == keyCode)
            return quint32(XK_F1 + f - 1);
    }
    // The printable keys: an ASCII character's keysym is its code.
    for (auto it = PlexoKeys::chars().cbegin(); it != PlexoKeys::chars().cend(); ++it) {
        if (it.value() == keyCode)
            return quint32(it.key().unicode());
    }
    return std::nullopt;
}

void KWinHelperDesk::sendKey(const KeyStroke& key)
{
    const std::optional<quint32> keysym = keysymFor(key.keyCode);
    // A key without a keysym, or a keyboard not granted, drops the stroke silently: callers have
    // to get true from canSendKeys() first.
    if (!keysym || m_keyboard.state() != RemoteKeyboard::State::granted)
        return;
    QList<quint32> chord;
    // Command becomes Control, so a Command+C stroke arrives as Ctrl+C; with both set, Control is
    // pressed once.
    if (key.control || key.command)
        chord << XK_Control_L;
    if (key.option)
        chord << XK_Alt_L;
    if (key.shift)
        chord << XK_Shift_L;
    for (quint32 modifier : chord)
        m_keyboard.sendKeysym(modifier, true);
    m_keyboard.sendKeysym(*keysym, true);
    m_keyboard.sendKeysym(*keysym, false);
    // Released in reverse order, after the key itself. Command+Shift+Z runs as Control down, Shift
    // down, Z down, Z up, Shift up, Control up, so no modifier stays held.
    for (auto it = chord.crbegin(); it != chord.crend(); ++it)
        m_keyboard.sendKeysym(*it, false);
}

void KWinHelperDesk::pause(std::chrono::milliseconds duration)
{
    // The keyboard's calls and KWin's answers are D-Bus messages: keep them moving.
    const QDeadlineTimer deadline(duration.count());
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(qMax<qint64>(1, deadline.remainingTime())));
}
