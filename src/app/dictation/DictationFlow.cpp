// The dictation state machine: shortcut actions, the gateway session, the insertion of the
// final text and every failure on the way.
#include "app/dictation/DictationFlow.h"

#include "app/dictation/TextInserter.h"
#include "app/shell/Announce.h"
#include "app/shell/Permissions.h"
#include "app/shell/StringsBundle.h"
#include "core/account/Usage.h"
#include "core/common/Log.h"
#include "core/modes/ModeRules.h"
#include "core/protocol/PCM.h"
#include "core/settings/Settings.h"
#include "core/text/LastInsertionCommands.h"
#include "core/text/UserVocab.h"
#include "core/vocab/ProjectVocab.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <limits>

namespace {

constexpr double connectTimeoutSeconds = 5;
constexpr double rawNoticeSeconds = 1.5;
constexpr double switchedOnNoticeSeconds = 6;

// The scheme, host and port a token may travel to.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

} // namespace

DictationFlow::DictationFlow(Ports ports, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_sink(std::make_shared<ChunkSink>())
{
    QPointer<DictationFlow> self(this);
    m_ports.capture.setOnLevel([self](float level) {
        if (self)
            self->m_ports.overlay.setLevel(level);
    });
    if (m_ports.keyboard)
        connect(m_ports.keyboard, &RemoteKeyboard::stateChanged, this,
                &DictationFlow::keyboardAnswered);
}

DictationFlow::~DictationFlow()
{
    m_ports.capture.setOnChunk({});
    m_ports.capture.setOnLevel({});
    m_ports.capture.setOnInterrupted({});
    dropSession();
}

void DictationFlow::setAccount(AccountPort* account, const QUrl& tokenServer)
{
    m_account = account;
    m_tokenServer = tokenServer;
}

void DictationFlow::refreshAccount()
{
    if (!m_account)
        return;
    QPointer<DictationFlow> self(this);
    // Answers arrive through the application object, which outlives us (Qt asserts when a
    // continuation's context has gone first); `self` says whether we are still here.
    m_account->signedInEmail().then(QCoreApplication::instance(),
                                    [self](std::optional<QString> email) {
                                        if (!self)
                                            return;
                                        self->m_ports.accountState.setSignedInEmail(email);
                                        Q_EMIT self->statusChanged();
                                    });
}

bool DictationFlow::needsSignIn() const
{
    return Settings::usesDefaultServer() && !m_ports.accountState.signedIn();
}

QString DictationFlow::modeName(DictationMode mode)
{
    return localized(mode == DictationMode::dev ? "modes.dev" : "modes.daily");
}

void DictationFlow::handle(const ShortcutEngine::Action& action)
{
    switch (action.kind) {
    case ShortcutEngine::Action::Kind::start: {
        m_recordingBinding = action.binding;
        m_recordingKind = action.session;
        beginRecording();
        if (action.binding.mode == TriggerMode::toggle &&
            m_status.kind == Status::Kind::recording) {
            const quint64 generation = m_recordingGeneration;
            QPointer<DictationFlow> self(this);
            // A limit beyond what a timer holds (about 24 days) never fires, as intended.
            const double ms = (Settings::maxToggleSeconds.get() + 0.05) * 1000;
            if (ms < double(std::numeric_limits<int>::max()))
                QTimer::singleShot(int(ms), this, [self, generation] {
                    // An older recording's tick is harmless to the engine,
                    // but needs not be sent at all.
                    if (self && self->m_recordingGeneration == generation)
                        self->m_ports.shortcuts.tick();
                });
        }
        break;
    }
    case ShortcutEngine::Action::Kind::stop:
        stopRecording();
        break;
    case ShortcutEngine::Action::Kind::cancel:
        cancelRecording();
        break;
    }
}

void DictationFlow::beginRecording()
{
    if (needsSignIn()) {
        if (m_account && !m_signInLookedAgain) {
            // A keyring unlocked after launch holds tokens the account has not seen yet: look
            // once more before refusing. A stop or cancel meanwhile ends the wait.
            const quint64 generation = ++m_signInCheck;
            QPointer<DictationFlow> self(this);
            m_account->signedInEmail().then(QCoreApplication::instance(),
                                            [self, generation](std::optional<QString> email) {
                                                if (!self)
                                                    return;
                                                self->m_ports.accountState.setSignedInEmail(email);
                                                Q_EMIT self->statusChanged();
                                                if (self->m_signInCheck != generation)
                                                    return;
                                                self->m_signInLookedAgain = true;
                                                self->beginRecording();
                                                self->m_signInLookedAgain = false;
                                            });
            return;
        }
        m_ports.shortcuts.reset();
        fail(Failure::signIn);
        openSignIn();
        return;
    }
    if (!m_ports.permissions.microphoneAuthorized()) {
        m_ports.shortcuts.reset();
        fail(Failure::micOff);
        m_ports.permissions.openSettings(Permissions::Pane::microphone);
        return;
    }

    if (m_session)
        m_session->cancel();
    finishDiagnostics();
    ++m_recordingGeneration;

    m_recordingApp.reset();
    if (const auto front = m_ports.frontApp.frontmostApplication())
        m_recordingApp = FrontApp::from(*front);
    if (m_ports.commands)
        m_ports.commands->recordingStarted();

    // A command session is always heard in the developer mode, without vocabulary, with
    // the text it may edit.
    const bool command = m_recordingKind == SessionKind::command;
    const DictationMode mode =
        command ? DictationMode::dev
                : ModeRules::resolve(m_recordingApp ? std::optional(m_recordingApp->bundleID)
                                                    : std::nullopt,
                                     Settings::modeSettings());
    // The user's list first, then the current project's entries (repeats left out, 50 at most).
    const auto vocabulary = UserVocab::startField(
        ProjectVocab::merged(Settings::userVocab.get(), m_ports.projectVocabulary
                                                            ? m_ports.projectVocabulary()
                                                            : QList<UserVocabEntry>{})
            .entries,
        m_recordingKind);
    const std::optional<QString> lastText =
        command ? LastInsertionCommands::lastTextToSend(m_ports.lastInsertion) : std::nullopt;
    const DictationLanguage language = Settings::dictationLanguage.get();
    StartMessage start(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                       PCM::sampleRate, Settings::polishMode(), std::nullopt, mode, m_recordingKind,
                       vocabulary, lastText,
                       language == DictationLanguage::ko ? std::nullopt : std::optional(language));

    dropSession();
    m_session = std::make_unique<DictationSession>(Settings::serverURL.get(), start, this,
                                                   connectTimeoutSeconds);
    const quint64 generation = ++m_sessionGeneration;
    QPointer<DictationFlow> self(this);
    m_session->setOnMessage([self, generation](const ServerMessage& message, const QString&) {
        if (self && self->m_session && self->m_sessionGeneration == generation)
            self->received(message);
    });
    m_session->setOnClose([self, generation](const std::optional<DictationError>& error) {
        if (self && self->m_session && self->m_sessionGeneration == generation)
            self->closed(error);
    });
    {
        QMutexLocker lock(&m_sink->lock);
        m_sink->session = m_session.get();
    }
    m_ports.capture.setOnChunk([sink = m_sink](const QByteArray& chunk) {
        QMutexLocker lock(&sink->lock);
        if (sink->session)
            sink->session->sendAudio(chunk);
        if (sink->diagnostics)
            sink->diagnostics->append(chunk);
    });
    m_ports.capture.setOnInterrupted([self, generation](const QString& description) {
        if (!self || self->m_sessionGeneration != generation ||
            self->m_status.kind != Status::Kind::recording)
            return;
        self->m_ports.shortcuts.reset();
        self->finishDiagnostics({}, {}, std::nullopt, QStringLiteral("audio: ") + description);
        self->dropSession();
        self->fail(Failure::micUnavailable, QStringLiteral("audio: ") + description);
    });

    // The connection opens now, while the token is looked up and the microphone starts; the
    // start message goes first once the token is known, and audio recorded meanwhile waits
    // behind it.
    m_session->open();
    const bool sendToken = tokensBelongToCurrentServer();
    if (m_account && sendToken) {
        m_account->validAccessToken().then(
            QCoreApplication::instance(), [self, generation](std::optional<QString> token) {
                if (!self || !self->m_session || self->m_sessionGeneration != generation)
                    return;
                self->m_session->connect(token);
                self->refreshAccount();
            });
    } else {
        m_session->connect(std::nullopt);
    }

    // Read at each start: switching it takes effect from the next recording.
    if (m_ports.diagnostics && Settings::diagnosticRecording.get()) {
        QMutexLocker lock(&m_sink->lock);
        m_sink->diagnostics =
            std::make_shared<DiagnosticRecorder>(*m_ports.diagnostics, m_recordingKind, mode);
    }

    if (const auto error = m_ports.capture.start()) {
        m_session->cancel(); // opened: it closes without a frame
        finishDiagnostics({}, {}, std::nullopt, QStringLiteral("audio start: ") + *error);
        dropSession();
        m_ports.shortcuts.reset();
        fail(Failure::micUnavailable, QStringLiteral("audio start: ") + *error);
        return;
    }

    m_status = Status::recording();
    Q_EMIT statusChanged();
    if (Settings::duckMedia.get())
        m_ports.ducker.duck(Settings::duckRatio.get());
    m_ports.overlay.show(m_recordingBinding && m_recordingBinding->mode == TriggerMode::toggle,
                         command ? localized("modes.command") : modeName(mode), command);
    say(localized("ax.recording"));
}

void DictationFlow::stopRecording()
{
    ++m_signInCheck; // a start still waiting for the sign-in check is given up
    if (m_status.kind != Status::Kind::recording || !m_session)
        return;
    // The capture hands over its last partial chunk before it returns, so that chunk is
    // queued ahead of the stop frame.
    m_ports.capture.stop();
    m_session->stop();
    setStatus(Status::processing());
    say(localized("ax.processing"));
    const quint64 generation = m_sessionGeneration;
    QPointer<DictationFlow> self(this);
    QTimer::singleShot(m_ports.resultTimeoutMs, this, [self, generation] {
        if (self)
            self->resultTimedOut(generation);
    });
}

// A gateway that never answers must not hold the processing look until the next recording.
void DictationFlow::resultTimedOut(quint64 generation)
{
    if (m_status.kind != Status::Kind::processing || !m_session ||
        m_sessionGeneration != generation)
        return;
    m_session->cancel();
    dropSession();
    const DictationError error = DictationError::closedWithoutResult();
    fail(failureFromSession(error, m_ports.network.satisfied()),
         error.description() +
             QStringLiteral(" (%1 ms after the stop)").arg(m_ports.resultTimeoutMs));
}

void DictationFlow::cancelRecording()
{
    ++m_signInCheck; // a start still waiting for the sign-in check is given up
    if (m_status.kind != Status::Kind::recording)
        return;
    m_ports.capture.stop();
    if (m_session)
        m_session->cancel();
    dropSession();
    backToIdle();
}

void DictationFlow::received(const ServerMessage& message)
{
    const bool command = m_recordingKind == SessionKind::command;
    if (const auto* result = message.get<FinalResult>()) {
        endTerminalDuringRecording();
        if (command)
            // Said in a command session, a text is an unknown command, never handed off.
            commandResult(CommandResult{CommandAction{CommandAction::Unknown{}}, result->raw,
                                        std::nullopt, false});
        else
            finalResult(*result);
    } else if (const auto* result = message.get<CommandResult>()) {
        endTerminalDuringRecording();
        commandResult(*result);
    } else if (const auto* error = message.get<ServerMessage::Error>()) {
        serverError(*error);
    } else if (const auto* transcript = message.get<ServerMessage::Transcript>()) {
        if (command && m_ports.commands)
            m_ports.commands->transcriptHeard(transcript->text);
    }
    // ready, partial, transcripts of dictation sessions and unknown frames change nothing.
}

// A result can come while the microphone still runs (the gateway need not wait for the stop
// frame): the capture, the held shortcut and the lowered volume must not outlive it.
void DictationFlow::endTerminalDuringRecording()
{
    if (m_status.kind != Status::Kind::recording)
        return;
    m_ports.capture.stop();
    m_ports.shortcuts.reset();
    m_ports.ducker.restore(false);
}

void DictationFlow::finalResult(const FinalResult& result)
{
    m_lastResult = result;
    // Finished once the insertion has told whether the text was meant for a password field:
    // such a session leaves no recording on disk.
    const std::shared_ptr<DiagnosticRecorder> recorder = takeDiagnostics();
    dropSession();

    // Where the desktop lends its keyboard only on request, the result waits for its answer;
    // the question comes at the first dictation that needs it, never at launch. A password
    // field needs none: its text is refused, and a refused question would leave the secret
    // on the clipboard and in the history.
    RemoteKeyboard* keyboard = m_ports.keyboard;
    if (keyboard && keyboard->state() != RemoteKeyboard::State::granted &&
        !m_ports.inserter.focusIsPasswordField()) {
        m_waitingForKeyboard.append({result, recorder});
        if (keyboard->state() == RemoteKeyboard::State::asking)
            return;
        if (keyboard->state() == RemoteKeyboard::State::unavailable) {
            keyboardAnswered(RemoteKeyboard::State::unavailable);
            return;
        }
        if (keyboard->asksTheUser()) {
            // The desktop's window comes without a word of ours: say first what it is for.
            const QString text = localized("typing.askNotice");
            m_ports.overlay.showNotice(text, true, keyboardNoticeSeconds);
            say(text);
        }
        keyboard->request();
        return;
    }
    insertResult(result, recorder);
}

void DictationFlow::keyboardAnswered(RemoteKeyboard::State state)
{
    if (m_waitingForKeyboard.isEmpty())
        return;
    if (state == RemoteKeyboard::State::granted) {
        // The desktop's window had the focus: the paste waits until the application the
        // text is for is in front again, or a short while.
        insertOnceBackInFront(++m_keyboardGeneration, 0);
        return;
    }
    if (state != RemoteKeyboard::State::declined && state != RemoteKeyboard::State::unavailable)
        return;
    // As without accessibility: the text is kept in the history and left on the clipboard,
    // and the notice says so.
    const QList<Waiting> waiting = std::exchange(m_waitingForKeyboard, {});
    for (const Waiting& w : waiting) {
        if (w.recorder)
            w.recorder->finish(w.result.raw, w.result.text, w.result.reason);
        recordHistory(w.result, false);
        m_ports.inserter.leaveOnClipboard(w.result.text);
    }
    fail(Failure::axOff,
         state == RemoteKeyboard::State::declined ? QStringLiteral("remote keyboard declined")
                                                  : QStringLiteral("no remote keyboard"),
         localized("typing.declined"));
}

void DictationFlow::insertOnceBackInFront(quint64 generation, int waitedMs)
{
    if (generation != m_keyboardGeneration || m_waitingForKeyboard.isEmpty())
        return;
    const std::optional<RunningApp> running = m_ports.frontApp.frontmostApplication();
    const std::optional<FrontApp> front = running ? FrontApp::from(*running) : std::nullopt;
    const bool back = !m_recordingApp || front == m_recordingApp;
    if (!back && waitedMs < m_ports.refocusMs) {
        constexpr int stepMs = 50;
        QPointer<DictationFlow> self(this);
        QTimer::singleShot(stepMs, this, [self, generation, waitedMs] {
            if (self)
                self->insertOnceBackInFront(generation, waitedMs + stepMs);
        });
        return;
    }
    const QList<Waiting> waiting = std::exchange(m_waitingForKeyboard, {});
    for (const Waiting& w : waiting)
        insertResult(w.result, w.recorder);
}

void DictationFlow::insertResult(const FinalResult& result,
                                 const std::shared_ptr<DiagnosticRecorder>& recorder)
{
    const TextInserter::Result inserted = m_ports.inserter.insert(result.text);
    if (inserted == TextInserter::Result::inserted) {
        // The paste target asks for the text right after the chord; the GUI thread answers
        // it before the history, the menu, the announcement and the pill take their turn.
        const quint64 recording = m_recordingGeneration;
        QPointer<DictationFlow> self(this);
        m_ports.inserter.afterDelivery([self, result, recorder, recording] {
            if (self)
                self->insertionDone(result, recorder, recording);
        });
        return;
    }
    if (recorder && inserted != TextInserter::Result::secureInput)
        recorder->finish(result.raw, result.text, result.reason);
    switch (inserted) {
    case TextInserter::Result::noAccessibility:
        recordHistory(result, false);
        // The first time in a run, the application switches accessibility on itself: no
        // Linux settings page has a switch for it. The text stays on the clipboard.
        if (!m_ports.permissions.triedAccessibilitySwitch() &&
            m_ports.permissions.switchAccessibilityOn()) {
            fail(Failure::axOff, QStringLiteral("accessibility switched on"),
                 localized("ax.switchedOn"));
            return;
        }
        fail(Failure::axOff);
        m_ports.permissions.openSettings(Permissions::Pane::accessibility);
        return;
    case TextInserter::Result::empty:
        fail(Failure::empty);
        return;
    case TextInserter::Result::secureInput:
        if (m_ports.history)
            m_ports.history->recordSecret(result);
        fail(Failure::secureInput, std::nullopt, localized("hist.savedSecure"));
        return;
    case TextInserter::Result::inserted:
        break;
    }
}

void DictationFlow::insertionDone(const FinalResult& result,
                                  const std::shared_ptr<DiagnosticRecorder>& recorder,
                                  quint64 recording)
{
    if (recorder)
        recorder->finish(result.raw, result.text, result.reason);
    recordHistory(result, true);
    TypedCharsLog::record(result.text, QDateTime::currentDateTime());
    if (m_ports.inserted)
        m_ports.inserted(result.text);
    // A recording begun meanwhile owns the status and the pill now.
    if (recording != m_recordingGeneration)
        return;
    if (result.insertedRaw() && Settings::showOverlay.get())
        m_ports.overlay.showNotice(localized("polishx.rawInserted"), true, rawNoticeSeconds);
    else
        m_ports.overlay.finish(OverlayPort::Outcome::success);
    backToIdle();
    say(localized("ax.inserted"));
    if (onInserted)
        onInserted();
}

// Whatever the command did, the session ends with it: its outcome is told, the status returns
// to idle and the pill goes (unless the notice took it over).
void DictationFlow::commandResult(const CommandResult& result)
{
    // The recording's copy keeps the command's words and the text of its outcome.
    const std::shared_ptr<DiagnosticRecorder> recorder = takeDiagnostics();
    dropSession();
    const std::optional<CommandPort::Notice> notice =
        m_ports.commands ? m_ports.commands->commandDone(result) : std::nullopt;
    if (recorder)
        recorder->finish(result.raw, notice ? notice->text : QString());
    if (notice) {
        m_ports.overlay.showNotice(notice->text, notice->ok, commandNoticeSeconds);
        say(notice->text);
    }
    backToIdle();
}

void DictationFlow::serverError(const ServerMessage::Error& error)
{
    if (m_status.kind == Status::Kind::recording) {
        m_ports.shortcuts.reset();
        m_ports.capture.stop();
    }
    const QString detail =
        QStringLiteral("server error ") + error.code + QStringLiteral(": ") + error.message;
    finishDiagnostics({}, {}, std::nullopt, detail);
    dropSession();

    if (error.code == u"unauthorized" && m_ports.accountState.signedIn() && m_account &&
        tokensBelongToCurrentServer()) {
        // Tagged with its recording: when a newer recording began meanwhile, the refresh
        // only updates the account and the icon.
        const quint64 generation = m_recordingGeneration;
        QPointer<DictationFlow> self(this);
        m_account->refresh().then(QCoreApplication::instance(), [self, generation, detail] {
            if (!self)
                return;
            self->m_account->signedInEmail().then(
                QCoreApplication::instance(),
                [self, generation, detail](std::optional<QString> email) {
                    if (!self)
                        return;
                    self->m_ports.accountState.setSignedInEmail(email);
                    Q_EMIT self->statusChanged();
                    if (self->m_recordingGeneration != generation)
                        return;
                    if (!email) {
                        self->fail(Failure::signInExpired, detail);
                        self->openSignIn();
                    } else {
                        self->fail(Failure::failed, detail);
                    }
                });
        });
        // Until the refresh answers, the recording is over: no stale processing look.
        return;
    }
    const Failure failure = failureFromServerCode(error.code);
    fail(failure, detail);
    if (failure == Failure::signIn)
        openSignIn();
}

void DictationFlow::closed(const std::optional<DictationError>& error)
{
    finishDiagnostics({}, {}, std::nullopt,
                      error ? std::optional(error->description()) : std::nullopt);
    dropSession();
    if (m_status.kind != Status::Kind::recording && m_status.kind != Status::Kind::processing)
        return;
    if (m_status.kind == Status::Kind::recording)
        m_ports.shortcuts.reset();
    m_ports.capture.stop();
    if (error) {
        fail(failureFromSession(*error, m_ports.network.satisfied()), error->description());
        return;
    }
    backToIdle();
}

void DictationFlow::setStatus(const Status& status)
{
    m_status = status;
    Q_EMIT statusChanged();
    if (status.kind == Status::Kind::recording) {
        if (Settings::duckMedia.get())
            m_ports.ducker.duck(Settings::duckRatio.get());
        return;
    }
    m_ports.ducker.restore(false);
    if (status.kind == Status::Kind::idle)
        m_ports.overlay.finish(OverlayPort::Outcome::dismissed);
    else if (status.kind == Status::Kind::processing)
        m_ports.overlay.setProcessing();
}

void DictationFlow::backToIdle()
{
    m_status = Status::idle();
    Q_EMIT statusChanged();
    m_ports.ducker.restore(false);
    m_ports.overlay.finish(OverlayPort::Outcome::dismissed);
}

void DictationFlow::switchAccessibilityOn()
{
    if (!m_ports.permissions.switchAccessibilityOn()) {
        m_ports.permissions.openSettings(Permissions::Pane::accessibility);
        return;
    }
    const QString text = localized("ax.switchedOnMenu");
    m_ports.overlay.showNotice(text, false, switchedOnNoticeSeconds);
    say(text);
    Q_EMIT statusChanged(); // the permission item and the tray's look change
}

void DictationFlow::clearError()
{
    if (m_status.kind == Status::Kind::error)
        backToIdle();
}

void DictationFlow::fail(Failure failure, const std::optional<QString>& detail,
                         const std::optional<QString>& message)
{
    const QString raw = toRaw(failure);
    m_lastFailureDetail = detail ? raw + QStringLiteral(" — ") + *detail : raw;
    qCWarning(logApp).noquote()
        << QStringLiteral("실패 %1: %2").arg(raw, detail.value_or(QStringLiteral("-")));
    const QString text = message.value_or(localized(QStringLiteral("fail.") + raw));
    if (!isQuiet(failure) && m_ports.beep)
        m_ports.beep();
    m_ports.overlay.showError(text);
    say(text);
    if (isQuiet(failure)) {
        backToIdle();
        return;
    }
    m_status = Status::error(text);
    Q_EMIT statusChanged();
    m_ports.ducker.restore(false);
    const qint64 generation = ++m_errorGeneration;
    QPointer<DictationFlow> self(this);
    QTimer::singleShot(m_ports.errorResetMs, this, [self, generation] {
        if (!self || self->m_errorGeneration != generation ||
            self->m_status.kind != Status::Kind::error)
            return;
        self->backToIdle();
    });
}

void DictationFlow::openSignIn()
{
    if (onOpenSignIn)
        onOpenSignIn();
}

void DictationFlow::say(const QString& text)
{
    announce(m_ports.announcer, text);
}

void DictationFlow::dropSession()
{
    {
        QMutexLocker lock(&m_sink->lock);
        m_sink->session = nullptr;
    }
    m_session.reset();
    // Every other ending (a cancel, Escape) keeps empty texts and no error.
    finishDiagnostics();
}

void DictationFlow::finishDiagnostics(const QString& raw, const QString& text,
                                      const std::optional<QString>& reason,
                                      const std::optional<QString>& error)
{
    if (const std::shared_ptr<DiagnosticRecorder> recorder = takeDiagnostics())
        recorder->finish(raw, text, reason, error);
}

std::shared_ptr<DiagnosticRecorder> DictationFlow::takeDiagnostics()
{
    QMutexLocker lock(&m_sink->lock);
    std::shared_ptr<DiagnosticRecorder> recorder = std::move(m_sink->diagnostics);
    m_sink->diagnostics.reset();
    return recorder;
}

bool DictationFlow::tokensBelongToCurrentServer() const
{
    return sameOrigin(Settings::serverURL.get(), m_tokenServer);
}

void DictationFlow::recordHistory(const FinalResult& result, bool inserted)
{
    if (m_ports.history)
        m_ports.history->record(result, inserted);
}
