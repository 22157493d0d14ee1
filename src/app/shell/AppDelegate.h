#pragma once
// The running tray application: owns every long-lived object, wires them together at launch
// and runs the dictation road from a shortcut action to a text pasted at the caret, or to a
// failure that is shown, announced and kept for the diagnostics report. GUI thread only.
#include "app/account/AccountState.h"
#include "app/dictation/AccountPort.h"
#include "app/dictation/CapturePort.h"
#include "app/dictation/DuckingPort.h"
#include "app/dictation/HistoryPort.h"
#include "app/dictation/HotkeyMonitor.h"
#include "app/dictation/NetworkPort.h"
#include "app/dictation/OverlayPort.h"
#include "app/dictation/TextInserter.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/Permissions.h"
#include "core/protocol/DictationSession.h"
#include "core/protocol/Failure.h"
#include "core/shortcuts/ShortcutEngine.h"
#include "platform/Announcer.h"
#include "platform/FrontApp.h"

#include <QMenu>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class KeyMonitor;
class KeySender;
class Pasteboard;
class SystemPermissions;

// What the application is given to run with; every reference outlives the delegate.
struct AppServices
{
    KeyMonitor& keyMonitor;
    Pasteboard& clipboard;
    Pasteboard* selection; // the primary selection; null where there is none
    KeySender& keys;
    Accessibility& accessibility;
    FrontAppMonitor& frontApp;
    SystemPermissions& permissions;
    Announcer& announcer;
    CapturePort& audio;
    OverlayPort& overlay;
    HistoryPort* history; // null: no history is kept
    DuckingPort& ducker;
    NetworkPort& network;
    // Builds the account manager at launch, keeping the tokens of the keyring item that
    // belongs to the server in use then. Null: no account service (never signed in).
    std::function<std::unique_ptr<AccountPort>(bool usesDefaultServer)> makeAccount = {};

    bool trayIcon = true;                 // tests run without one
    int errorResetMs = 30000;             // an error status returns to idle after this
    int hotkeyRetryMs = 2000;             // the shortcut monitor's start is retried this often
    std::function<void()> beep = {};      // QApplication::beep when not set
    std::function<QString()> osLine = {}; // the report's second line; the distribution by default
};

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    struct Status
    {
        enum class Kind { error, idle, recording, processing };
        Kind kind = Kind::idle;
        QString text; // error only: the failure's message

        static Status error(const QString& text) { return {Kind::error, text}; }
        static Status idle() { return {}; }
        static Status recording() { return {Kind::recording, {}}; }
        static Status processing() { return {Kind::processing, {}}; }
        bool operator==(const Status&) const = default;
    };

    explicit AppDelegate(AppServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence: tray icon and menu, network monitor, account, callbacks, the
    // front application, a volume left lowered by a crash, the shortcut monitor.
    void launch();
    // Only a ducked volume needs putting back; everything else is saved as it changes.
    void terminate();

    const Status& status() const { return m_status; }
    bool needsSignIn() const;
    bool needsAttention() const;
    QString diagnostics() const;
    QString shortcutHint() const;
    static QString modeName(DictationMode mode);
    const std::optional<FinalResult>& lastResult() const { return m_lastResult; }
    const std::optional<QString>& lastFailureDetail() const { return m_lastFailureDetail; }
    const std::optional<FrontApp>& lastExternalApp() const { return m_lastExternalApp; }
    AccountState& accountState() { return m_accountState; }
    HotkeyMonitor& hotkey() { return m_hotkey; }
    SettingsWindow& settingsWindow() { return m_settingsWindow; }
    TextInserter& inserter() { return m_inserter; }
    QMenu* statusMenu() { return &m_menu; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    // The dictation flow; public so that tests drive it as the shortcut monitor does.
    void handle(const ShortcutEngine::Action& action);
    void fail(Failure failure, const std::optional<QString>& detail = std::nullopt,
              const std::optional<QString>& message = std::nullopt);

    // The status menu: rebuilt before it opens; closing it clears an error.
    void rebuildMenu();
    void menuDidClose();
    void copyLastText();
    void copyLastRaw();
    void showAbout();

Q_SIGNALS:
    void statusChanged();

private:
    void beginRecording();
    void cancelRecording();
    void abandonProcessing();
    void stopRecording();
    void received(const ServerMessage& message);
    void closed(const std::optional<DictationError>& error);
    void finalResult(const FinalResult& result);
    void serverError(const ServerMessage::Error& error);
    void endTerminalDuringRecording();
    void setStatus(const Status& status);
    void backToIdle();
    void openSignIn();
    void startHotkey();
    bool tryStartHotkey();
    void updateIcon();
    void refreshAccountState();
    void say(const QString& text);
    void dropSession();
    void recordHistory(const FinalResult& result, bool inserted);
    void copy(const std::optional<QString>& text);
    bool tokensBelongToCurrentServer() const;
    QString recordingHint() const;
    QString idleHint() const;
    QString headerText() const;

    AppServices m_services;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu m_menu;
    AppUpdater m_updater;
    HotkeyMonitor m_hotkey;
    AccountState m_accountState;
    SettingsWindow m_settingsWindow;
    Permissions m_permissions;
    std::optional<ShortcutBinding> m_recordingBinding;
    SessionKind m_recordingKind = SessionKind::dictation;
    std::optional<FrontApp> m_recordingApp;
    std::optional<FrontApp> m_lastExternalApp;
    TextInserter m_inserter;

    // The current session and where the audio thread sends chunks: the sink's session is
    // cleared under its lock before the session is dropped.
    struct ChunkSink
    {
        QMutex lock;
        DictationSession* session = nullptr;
    };
    std::shared_ptr<ChunkSink> m_sink;
    std::unique_ptr<DictationSession> m_session;
    quint64 m_sessionGeneration = 0; // callbacks of an older session are dropped
    quint64 m_recordingGeneration = 0;

    Status m_status;
    std::optional<FinalResult> m_lastResult;
    std::optional<QString> m_lastFailureDetail;
    qint64 m_errorGeneration = 0;
    QTimer* m_hotkeyRetry = nullptr;
    std::unique_ptr<AccountPort> m_auth;
    // The server whose keyring item the account manager holds; tokens go to it only.
    QUrl m_tokenServer;
};
