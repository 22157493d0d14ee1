// The delegate's construction, launch, status icon and diagnostics report.
#include "app/shell/AppDelegate.h"

#include "app/shell/Links.h"
#include "app/shell/StringsBundle.h"
#include "core/common/Log.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"
#include "core/shortcuts/ModifierKeys.h"

#include <QApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>
#include <QSystemTrayIcon>

namespace {

enum class Glyph { mic, micFill, micSlash, waveform, warning };

// The status icons, drawn at run time so they need no image plugin and stay sharp.
QIcon drawIcon(Glyph glyph)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        const QColor ink = glyph == Glyph::micFill ? QColor(QStringLiteral("#e0312b"))
                                                   : QColor(QStringLiteral("#4a4a4a"));
        QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (glyph == Glyph::waveform) {
            p.setPen(pen);
            const double heights[] = {4, 10, 16, 8, 13, 6};
            for (int i = 0; i < 6; ++i) {
                const double x = 4 + i * 3.2;
                p.drawLine(QPointF(x, 12 - heights[i] / 2), QPointF(x, 12 + heights[i] / 2));
            }
        } else if (glyph == Glyph::warning) {
            p.setPen(pen);
            QPainterPath triangle;
            triangle.moveTo(12, 3);
            triangle.lineTo(21.5, 20);
            triangle.lineTo(2.5, 20);
            triangle.closeSubpath();
            p.drawPath(triangle);
            p.drawLine(QPointF(12, 9), QPointF(12, 14));
            p.drawPoint(QPointF(12, 17));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            if (glyph == Glyph::micFill)
                p.drawRoundedRect(QRectF(8.5, 2, 7, 12.5), 3.5, 3.5);
            else {
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(9, 2.5, 6, 11.5), 3, 3);
            }
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath cup;
            cup.moveTo(5.5, 10.5);
            cup.cubicTo(5.5, 19, 18.5, 19, 18.5, 10.5);
            p.drawPath(cup);
            p.drawLine(QPointF(12, 17.3), QPointF(12, 21));
            p.drawLine(QPointF(8.5, 21.2), QPointF(15.5, 21.2));
            if (glyph == Glyph::micSlash)
                p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Drawn once each: the icon changes with every status change.
QIcon statusIcon(Glyph glyph)
{
    static QHash<int, QIcon> drawn;
    auto it = drawn.find(int(glyph));
    if (it == drawn.end())
        it = drawn.insert(int(glyph), drawIcon(glyph));
    return *it;
}

QString bindingLine(const ShortcutBinding& binding)
{
    return binding.shortcut.label(true) + u' ' + toRaw(binding.mode);
}

QString distributionLine()
{
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion();
}

} // namespace

AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_hotkey(m_services.keyMonitor, Settings::shortcutBindings.get(),
               Settings::commandShortcut.get(), Settings::maxToggleSeconds.get())
    , m_accountState(this)
    , m_permissions(m_services.permissions, m_services.accessibility)
    , m_inserter(m_services.clipboard, m_services.selection, m_services.keys,
                 m_services.accessibility, m_services.frontApp)
    , m_sink(std::make_shared<ChunkSink>())
{
    if (!m_services.beep)
        m_services.beep = [] { QApplication::beep(); };
    if (!m_services.osLine)
        m_services.osLine = distributionLine;
}

AppDelegate::~AppDelegate()
{
    m_services.audio.setOnChunk({});
    m_services.audio.setOnLevel({});
    m_services.audio.setOnInterrupted({});
    dropSession();
}

void AppDelegate::launch()
{
    ModifierKeys::setLabelWords(localized("shortcut.left"), localized("shortcut.right"));
    KeyNames::setKeyWord(localized("shortcut.key"));

    connect(&m_menu, &QMenu::aboutToShow, this, &AppDelegate::rebuildMenu);
    connect(&m_menu, &QMenu::aboutToHide, this, &AppDelegate::menuDidClose);
    if (m_services.trayIcon) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setContextMenu(&m_menu);
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            qCInfo(logApp) << "알림 영역이 없습니다; 아이콘 없이 계속 실행합니다";
    }
    rebuildMenu();

    m_services.network.start();

    // The keyring item is chosen once per launch; tokens only ever go to that server.
    m_tokenServer = Settings::serverURL.get();
    if (m_services.makeAccount)
        m_auth = m_services.makeAccount(Settings::usesDefaultServer());
    m_accountState.cancelSignIn = [] {};
    updateIcon();
    if (m_tray)
        m_tray->show();
    refreshAccountState();

    QPointer<AppDelegate> self(this);
    m_hotkey.onAction = [self](const ShortcutEngine::Action& action) {
        if (self)
            self->handle(action);
    };
    m_hotkey.onEscape = [self] {
        if (self)
            self->abandonProcessing();
    };
    m_hotkey.onUserInput = [self] {
        if (self)
            self->m_inserter.lastInsert.reset();
    };
    const auto recordingChange = [self](bool recording) {
        if (self)
            self->m_hotkey.setSuspended(recording);
    };
    if (m_services.history) {
        m_services.history->onRecordingChange = recordingChange;
        m_services.history->attach(&m_inserter, &m_services.overlay);
    }
    m_settingsWindow.store.onChange = [self](const QList<ShortcutBinding>& bindings,
                                             const std::optional<ShortcutBinding>& command,
                                             double maxToggleSeconds) {
        if (self)
            self->m_hotkey.update(bindings, command, maxToggleSeconds);
    };
    m_settingsWindow.store.onRecordingChange = recordingChange;
    m_services.audio.setOnLevel([self](float level) {
        if (self)
            self->m_services.overlay.setLevel(level);
    });

    if (const auto front = m_services.frontApp.frontmostApplication())
        m_lastExternalApp = FrontApp::from(*front);
    connect(&m_services.frontApp, &FrontAppMonitor::applicationActivated, this,
            [this](const RunningApp& app) {
                if (const auto front = FrontApp::from(app))
                    m_lastExternalApp = front;
            });

    m_services.ducker.recoverIfNeeded();
    startHotkey();
}

void AppDelegate::terminate()
{
    m_services.ducker.restore(true);
}

bool AppDelegate::needsSignIn() const
{
    return Settings::usesDefaultServer() && !m_accountState.signedIn();
}

bool AppDelegate::needsAttention() const
{
    return needsSignIn() || !m_permissions.microphoneAuthorized() ||
           !m_permissions.accessibilityTrusted() || !m_permissions.inputMonitoringGranted();
}

void AppDelegate::updateIcon()
{
    Q_EMIT statusChanged();
    if (!m_tray)
        return;
    Glyph glyph = Glyph::mic;
    const char* key = "icon.idle";
    switch (m_status.kind) {
    case Status::Kind::processing:
        glyph = Glyph::waveform;
        key = "icon.processing";
        break;
    case Status::Kind::recording:
        glyph = Glyph::micFill;
        key = "icon.recording";
        break;
    case Status::Kind::error:
        glyph = Glyph::warning;
        key = "icon.error";
        break;
    case Status::Kind::idle:
        if (needsAttention()) {
            glyph = Glyph::micSlash;
            key = "icon.attention";
        }
        break;
    }
    m_tray->setIcon(statusIcon(glyph));
    m_tray->setToolTip(localized(key));
}

void AppDelegate::refreshAccountState()
{
    if (!m_auth)
        return;
    QPointer<AppDelegate> self(this);
    m_auth->signedInEmail().then(this, [self](std::optional<QString> email) {
        if (!self)
            return;
        self->m_accountState.setSignedInEmail(email);
        self->updateIcon();
    });
}

QString AppDelegate::modeName(DictationMode mode)
{
    return localized(mode == DictationMode::dev ? "modes.dev" : "modes.daily");
}

QString AppDelegate::shortcutHint() const
{
    const QList<ShortcutBinding> bindings = Settings::shortcutBindings.get();
    if (bindings.isEmpty())
        return localized("status.noShortcuts");
    QStringList parts;
    for (const ShortcutBinding& binding : bindings)
        parts << localized(binding.mode == TriggerMode::hold ? "status.hold" : "status.toggle",
                           binding.shortcut.label(false));
    return parts.join(QStringLiteral(" · "));
}

QString AppDelegate::diagnostics() const
{
    QStringList lines;
    lines << QStringLiteral("Parlora ") + Links::version();
    lines << m_services.osLine();
    const QStringList languages = stringsBundle().preferredLocalizations();
    lines << QStringLiteral("Language: ") +
                 (languages.isEmpty() ? QStringLiteral("?") : languages.first());
    lines << QStringLiteral("Server: ") + Settings::serverURL.get().toString() +
                 (Settings::usesDefaultServer() ? QStringLiteral(" (default)")
                                                : QStringLiteral(" (custom)"));
    lines << QStringLiteral("Signed in: ") +
                 (m_accountState.signedIn() ? QStringLiteral("yes") : QStringLiteral("no"));
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    lines << QStringLiteral("Microphone: ") +
                 (m_permissions.microphoneAuthorized() ? QStringLiteral("authorized")
                                                       : QStringLiteral("denied")) +
                 QStringLiteral(", Accessibility: ") + flag(m_permissions.accessibilityTrusted()) +
                 QStringLiteral(", Input Monitoring: ") +
                 flag(m_permissions.inputMonitoringGranted());
    lines << QStringLiteral("Shortcut monitor: ") +
                 (m_hotkey.isRunning() ? QStringLiteral("running") : QStringLiteral("off"));
    QStringList bindings;
    for (const ShortcutBinding& binding : Settings::shortcutBindings.get())
        bindings << bindingLine(binding);
    lines << QStringLiteral("Shortcuts: ") + bindings.join(QStringLiteral(", "));
    const auto command = Settings::commandShortcut.get();
    lines << QStringLiteral("Command shortcut: ") +
                 (command ? bindingLine(*command) : QStringLiteral("-"));
    lines << QStringLiteral("Auto mode: ") +
                 (Settings::autoModeEnabled.get() ? QStringLiteral("on") : QStringLiteral("off")) +
                 QStringLiteral(", manual mode: ") + toRaw(Settings::manualMode.get()) +
                 QStringLiteral(", app rules: ") +
                 QString::number(Settings::appModeOverrides.get().size());
    lines << QStringLiteral("Clean up: ") +
                 (Settings::polishEnabled.get() ? QStringLiteral("on") : QStringLiteral("off"));
    lines << QStringLiteral("Diagnostic recording: ") + (Settings::diagnosticRecording.get()
                                                             ? QStringLiteral("on")
                                                             : QStringLiteral("off"));
    lines << QStringLiteral("Network: ") + (m_services.network.satisfied()
                                                ? QStringLiteral("online")
                                                : QStringLiteral("offline"));
    if (m_lastResult)
        lines << QStringLiteral("Last result: reason=") + m_lastResult->reason +
                     QStringLiteral(" totalMs=") +
                     (m_lastResult->totalMs ? QString::number(*m_lastResult->totalMs)
                                            : QStringLiteral("-"));
    else
        lines << QStringLiteral("Last result: -");
    lines << QStringLiteral("Last error: ") + m_lastFailureDetail.value_or(QStringLiteral("-"));
    return lines.join(u'\n');
}
