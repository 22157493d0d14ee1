#pragma once
// The dictation road, from a shortcut action to a text pasted at the caret or to a failure
// that is shown, announced and kept for the diagnostics report: the gateway session, the
// audio on its way there and the status the tray and the menu show. GUI thread only.
#include "app/account/AccountState.h"
#include "app/diagnostics/DiagnosticRecorder.h"
#include "app/dictation/AccountPort.h"
#include "app/dictation/CapturePort.h"
#include "app/dictation/CommandPort.h"
#include "app/dictation/DuckingPort.h"
#include "app/dictation/HistoryPort.h"
#include "app/dictation/NetworkPort.h"
#include "app/dictation/OverlayPort.h"
#include "app/dictation/ShortcutPort.h"
#include "core/protocol/DictationSession.h"
#include "core/protocol/Failure.h"
#include "core/protocol/Protocol.h"
#include "core/shortcuts/ShortcutEngine.h"
#include "core/text/LastInsertionControl.h"
#include "platform/Announcer.h"
#include "platform/FrontApp.h"
#include "platform/RemoteKeyboard.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Permissions;
class TextInserter;

class DictationFlow : public QObject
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

    // What the flow works through; every reference outlives the flow.
    struct Ports
    {
        CapturePort& capture;
        OverlayPort& overlay;
        TextInserter& inserter;
        HistoryPort* history; // null: no history is kept
        DuckingPort& ducker;
        Announcer& announcer;
        NetworkPort& network;
        Permissions& permissions;
        ShortcutPort& shortcuts;
        FrontAppMonitor& frontApp;
        AccountState& accountState; // kept up to date with the account's tokens
        std::function<void()> beep;
        int errorResetMs = 30000; // an error status returns to idle after this
        // A result that has not come this long after the stop ends the session as a close
        // without a result does.
        int resultTimeoutMs = 30000;
        // The last insertion, whose text goes with a command session; null: none is sent.
        LastInsertionControl* lastInsertion = nullptr;
        // Carries out command sessions; null: their results only end them.
        CommandPort* commands = nullptr;
        // Where recordings are kept while the user has diagnostic recording on; null: never.
        DiagnosticFolder* diagnostics = nullptr;
        // The current project's entries, sent after the user's list; empty: none.
        std::function<QList<UserVocabEntry>()> projectVocabulary = {};
        // A text was pasted into the front application (its words feed the suggestions).
        std::function<void(const QString& text)> inserted = {};
        // The keyboard the desktop lends for the paste chord where keys cannot simply be
        // posted (a Wayland session); null: keys need nobody's leave. A result waits while
        // the keyboard is being asked for.
        RemoteKeyboard* keyboard = nullptr;
        // Once the keyboard is granted, how long the result waits at most for the
        // application it was meant for to come back in front.
        int refocusMs = 2000;
    };

    explicit DictationFlow(Ports ports, QObject* parent = nullptr);
    ~DictationFlow() override;

    // Once at launch: the account whose tokens recordings send, only ever to the server of
    // its keyring item. Without one (null) no token is sent.
    void setAccount(AccountPort* account, const QUrl& tokenServer);
    // Reads the account's address into the account state.
    void refreshAccount();

    // What the shortcut monitor reports: a start, stop or cancel of a shortcut. Escape is
    // the engine's cancel while recording; after the stop it belongs to the front
    // application and the result is left to arrive (or to time out).
    void handle(const ShortcutEngine::Action& action);
    // Switches the session's accessibility on and tells the user so (a notice and an
    // announcement); where it cannot, opens the desktop's accessibility settings. For the
    // permission item and the first-run window.
    void switchAccessibilityOn();
    // An error on show returns to idle at once: the status menu closed, a text was copied.
    void clearError();

    const Status& status() const { return m_status; }
    // The shortcut of the recording under way or of the last one.
    const std::optional<ShortcutBinding>& recordingBinding() const { return m_recordingBinding; }
    // The application in front when the recording under way (or the last one) began.
    const std::optional<FrontApp>& recordingApp() const { return m_recordingApp; }
    const std::optional<FinalResult>& lastResult() const { return m_lastResult; }
    const std::optional<QString>& lastFailureDetail() const { return m_lastFailureDetail; }
    // The default server takes no recording without a sign-in.
    bool needsSignIn() const;
    // The technical detail of a failure outside the dictation road (the account's), kept for
    // the diagnostics report like the flow's own.
    void recordFailureDetail(const QString& detail) { m_lastFailureDetail = detail; }

    // Opens the sign-in (the account pane): a recording refused for want of a sign-in.
    std::function<void()> onOpenSignIn;

    // A final result was inserted.
    std::function<void()> onInserted;

    static QString modeName(DictationMode mode);
    // How long a command's outcome shows.
    static constexpr double commandNoticeSeconds = 2.0;
    // How long the notice before the desktop's question about the keyboard shows.
    static constexpr double keyboardNoticeSeconds = 6.0;

Q_SIGNALS:
    // The status changed, or something the tray shows with it (the account).
    void statusChanged();

private:
    void beginRecording();
    void cancelRecording();
    void stopRecording();
    void received(const ServerMessage& message);
    void closed(const std::optional<DictationError>& error);
    void resultTimedOut(quint64 generation);
    void finalResult(const FinalResult& result);
    void insertResult(const FinalResult& result,
                      const std::shared_ptr<DiagnosticRecorder>& recorder);
    // The remote keyboard's answer for the results waiting on it.
    void keyboardAnswered(RemoteKeyboard::State state);
    void insertOnceBackInFront(quint64 generation, int waitedMs);
    // What follows an insertion once the paste target was served; `recording` is the
    // recording the text came from.
    void insertionDone(const FinalResult& result,
                       const std::shared_ptr<DiagnosticRecorder>& recorder, quint64 recording);
    void commandResult(const CommandResult& result);
    void serverError(const ServerMessage::Error& error);
    void endTerminalDuringRecording();
    void fail(Failure failure, const std::optional<QString>& detail = std::nullopt,
              const std::optional<QString>& message = std::nullopt);
    void setStatus(const Status& status);
    void backToIdle();
    void openSignIn();
    void say(const QString& text);
    void dropSession();
    void recordHistory(const FinalResult& result, bool inserted);
    // Ends the diagnostic recording under way, if any, with how the session ended.
    void finishDiagnostics(const QString& raw = {}, const QString& text = {},
                           const std::optional<QString>& reason = std::nullopt,
                           const std::optional<QString>& error = std::nullopt);
    // The recording's copy, no longer fed by the audio thread; null when none is kept.
    std::shared_ptr<DiagnosticRecorder> takeDiagnostics();
    bool tokensBelongToCurrentServer() const;

    Ports m_ports;
    AccountPort* m_account = nullptr;
    // The server whose keyring item the account holds; tokens go to it only.
    QUrl m_tokenServer;

    std::optional<ShortcutBinding> m_recordingBinding;
    SessionKind m_recordingKind = SessionKind::dictation;
    std::optional<FrontApp> m_recordingApp;

    // The current session and where the audio thread sends chunks: the sink's session is
    // cleared under its lock before the session is dropped.
    struct ChunkSink
    {
        QMutex lock;
        DictationSession* session = nullptr;
        std::shared_ptr<DiagnosticRecorder> diagnostics; // the recording's copy, while on
    };
    std::shared_ptr<ChunkSink> m_sink;
    std::unique_ptr<DictationSession> m_session;
    quint64 m_sessionGeneration = 0; // callbacks of an older session are dropped
    quint64 m_recordingGeneration = 0;
    // The start under way is the one that looked at the account again for a sign-in.
    bool m_signInLookedAgain = false;
    quint64 m_signInCheck = 0; // a stop or cancel makes the answer of the look a no-op

    Status m_status;
    std::optional<FinalResult> m_lastResult;
    std::optional<QString> m_lastFailureDetail;
    qint64 m_errorGeneration = 0;

    // Results waiting for the remote keyboard, in the order they came.
    struct Waiting
    {
        FinalResult result;
        std::shared_ptr<DiagnosticRecorder> recorder;
    };
    QList<Waiting> m_waitingForKeyboard;
    quint64 m_keyboardGeneration = 0;
};
