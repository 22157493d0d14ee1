#include "app/history/HistoryController.h"

#include "app/dictation/TextInserter.h"
#include "app/shell/Announce.h"
#include "app/shell/ShortcutCapture.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"
#include "core/shortcuts/KeyNames.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMutex>
#include <QTimer>
#include <QUuid>

HistoryController::HistoryController(Services services, QString filePath, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_file(std::move(filePath))
    , m_history(m_file.load(Settings::keepHistory.get()))
    , m_editor(LastInsertionEditor::Services{services.frontApp, services.accessibility,
                                             services.clipboard, services.announcer,
                                             services.clock})
    , m_menu(m_history, services.clock)
    , m_revertShortcut(Settings::revertShortcut.get())
{
    connect(&m_menu, &HistoryMenu::typeAgainChosen, this,
            [this](const QString& text, const QString& raw) { m_editor.typeAgain(text, raw); });
    connect(&m_menu, &HistoryMenu::revertChosen, this, [this] { revertLast(); });
    // Every shortcut of ours rests while a capture runs, so a desktop that hands out shortcuts
    // does not take the keys being captured.
    connect(&m_services.capture, &ShortcutCapture::runningChanged, this,
            &HistoryController::declareShortcut);
}

void HistoryController::declareShortcut()
{
    if (!m_keyMonitorRunning)
        return;
    KeyMonitor::Wants wants;
    if (m_revertShortcut && m_revertShortcut->keyCode && !m_services.capture.running())
        wants.shortcuts = {*m_revertShortcut};
    m_services.keyMonitor.declare(this, std::move(wants));
}

HistoryController::~HistoryController()
{
    m_services.capture.end(this);
    // The key monitor's thread reaches the controller through its handler: once this
    // returns, that handler neither runs nor will run.
    m_services.keyMonitor.remove(this);
}

void HistoryController::setRevertShortcut(const std::optional<Shortcut>& shortcut)
{
    if (m_revertShortcut == shortcut)
        return;
    m_revertShortcut = shortcut;
    declareShortcut();
    Q_EMIT revertShortcutChanged();
}

void HistoryController::setShortcutMessage(const std::optional<QString>& message)
{
    if (m_shortcutMessage == message)
        return;
    m_shortcutMessage = message;
    Q_EMIT shortcutMessageChanged();
}

void HistoryController::attach(TextInserter* inserter, OverlayPort* overlay)
{
    m_editor.attach(inserter, overlay);
    startKeyMonitor();
}

void HistoryController::record(const FinalResult& result, bool inserted)
{
    const QDateTime at = m_services.clock.now();
    m_history.add(
        HistoryEntry{QUuid::createUuid(), result.text, result.raw, result.polished, at, inserted});
    m_editor.recorded(result.text, result.raw, inserted, at);
    m_file.save(m_history);
    Q_EMIT historyChanged();
}

void HistoryController::recordSecret(const FinalResult& result)
{
    const QDateTime at = m_services.clock.now();
    m_history.add(HistoryEntry{QUuid::createUuid(), result.text, result.raw, result.polished, at,
                               false, true});
    m_editor.recorded(result.text, result.raw, false, at);
    // Written without it: a row it pushed past the limit leaves the file too.
    m_file.save(m_history);
    Q_EMIT historyChanged();
}

void HistoryController::clear()
{
    m_history.clear();
    m_editor.forget();
    m_file.clear(m_history);
    Q_EMIT historyChanged();
}

void HistoryController::setKeepHistory(bool on)
{
    Settings::keepHistory.set(on);
    m_history.setKeeps(on);
    m_file.save(m_history);
    Q_EMIT historyChanged();
}

void HistoryController::addMenuItems(QMenu* menu)
{
    m_menu.addItems(menu, m_revertShortcut, m_editor.canRevert());
}

std::optional<QString> HistoryController::lastText() const
{
    return m_editor.lastText();
}

bool HistoryController::revertLast()
{
    return m_editor.revertLast();
}

bool HistoryController::deleteLast()
{
    return m_editor.deleteLast();
}

bool HistoryController::replaceLast(const QString& text)
{
    return m_editor.replaceLast(text);
}

bool HistoryController::undoEdit()
{
    return m_editor.undoEdit();
}

// ---- the revert shortcut

void HistoryController::startKeyMonitor()
{
    if (m_keyMonitorRunning)
        return;
    // The shortcut needs the desktop's accessibility switched on, as the revert does, and a
    // session whose keyboard can be watched.
    const auto handler = [this](const KeyMonitor::Event& event) {
        if (event.kind != KeyMonitor::Event::Kind::keyDown || event.isRepeat)
            return;
        // From the monitor's thread to the GUI thread, in order; a posted call to a
        // controller gone meanwhile is dropped.
        QMetaObject::invokeMethod(
            this, [this, event] { keyDown(event); }, Qt::QueuedConnection);
    };
    const bool started = m_services.accessibility.isTrusted(Accessibility::callDeadline()) &&
                         m_services.keyMonitor.start(this, handler);
    if (started) {
        m_keyMonitorRunning = true;
        declareShortcut();
        if (m_monitorRetry) {
            m_monitorRetry->stop();
            m_monitorRetry->deleteLater();
            m_monitorRetry = nullptr;
        }
        return;
    }
    if (m_monitorRetry)
        return;
    m_monitorRetry = new QTimer(this);
    m_monitorRetry->setInterval(monitorRetryMs);
    connect(m_monitorRetry, &QTimer::timeout, this, &HistoryController::startKeyMonitor);
    m_monitorRetry->start();
}

void HistoryController::keyDown(const KeyMonitor::Event& event)
{
    // The shortcut acts in other applications only: the keyboard watch sees every key, also
    // those pressed in our own windows, where it does nothing. While any shortcut is being
    // captured, every shortcut of ours rests.
    if (m_services.capture.running() || QGuiApplication::focusWindow())
        return;
    if (!m_revertShortcut || !m_revertShortcut->keyCode)
        return;
    // Either side of a modifier counts; Fn never takes part.
    ModifierKeys mods = event.modifiers.sideless();
    mods.remove(ModifierKeys::fn);
    if (event.keyCode == *m_revertShortcut->keyCode && mods == m_revertShortcut->modifiers)
        revertLast();
}

// ---- capturing a new revert shortcut

namespace {
constexpr quint16 capsLockKey = 57;
} // namespace

void HistoryController::startRecordingShortcut()
{
    // One capture at a time in the application: while the Shortcuts pane's runs, none starts.
    const bool started = m_services.capture.begin(
        this, ShortcutCapture::Client{
                  .keyPressed =
                      [this](quint16 keyCode, ModifierKeys modifiers, bool isRepeat) {
                          // Caps Lock is a lock, not part of a shortcut: the capture goes on.
                          if (isRepeat || keyCode == capsLockKey)
                              return;
                          // A revert shortcut keeps no sides, and Fn never takes part.
                          ModifierKeys mods = modifiers.sideless();
                          mods.remove(ModifierKeys::fn);
                          captureShortcut(keyCode, mods);
                      },
                  // Modifier keys alone make no revert shortcut; the capture goes on.
                  .modifiersReleased = {},
              });
    if (!started)
        return;
    setShortcutMessage(std::nullopt);
    m_recordingShortcut = true;
    Q_EMIT recordingShortcutChanged();
    if (onRecordingChange)
        onRecordingChange(true);
}

void HistoryController::stopRecordingShortcut()
{
    if (!m_services.capture.heldBy(this))
        return;
    m_services.capture.end(this);
    m_recordingShortcut = false;
    Q_EMIT recordingShortcutChanged();
    if (onRecordingChange)
        onRecordingChange(false);
}

void HistoryController::captureShortcut(quint16 keyCode, ModifierKeys modifiers)
{
    if (modifiers.isEmpty()) {
        if (keyCode != KeyNames::escape)
            setShortcutMessage(localized("hist.needsModifier"));
        stopRecordingShortcut();
        return;
    }
    stopRecordingShortcut();
    const Shortcut captured(keyCode, modifiers);
    if (firstClash(Settings::shortcutBindings.get(), Settings::commandShortcut.get(), keyCode,
                   modifiers)) {
        const QString message = localized("settings.duplicate", captured.label(true));
        setShortcutMessage(message);
        announce(m_services.announcer, message);
        return;
    }
    setShortcutMessage(std::nullopt);
    Settings::revertShortcut.set(captured);
    setRevertShortcut(captured);
}
