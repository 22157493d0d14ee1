#include "app/shell/TestFileRunner.h"

#include "app/account/AuthSetup.h"
#include "app/shell/StringsBundle.h"
#include "core/protocol/Failure.h"
#include "core/protocol/PCM.h"
#include "core/protocol/WAVFile.h"
#include "core/settings/Settings.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

// The run's lines are for the person at the terminal, in the interface language; the core's
// own descriptions stay in its log language.
QString readErrorText(const WAVFile::ReadError& error)
{
    switch (error.kind) {
    case WAVFile::ReadError::Kind::missingChunk:
        return localized("testFile.missingChunk", error.detail);
    case WAVFile::ReadError::Kind::unsupportedFormat:
        return localized("testFile.unsupportedFormat", error.detail);
    case WAVFile::ReadError::Kind::notRIFF:
        return localized("testFile.notRIFF");
    }
    return error.description();
}

QString sessionErrorText(const DictationError& error)
{
    switch (error.kind) {
    case DictationError::Kind::connectFailed:
        return localized("testFile.connectFailed", error.detail);
    case DictationError::Kind::connectionLost:
        return localized("testFile.connectionLost", error.detail);
    case DictationError::Kind::closedWithoutResult:
        return localized("testFile.closedWithoutResult");
    }
    return error.description();
}

} // namespace

TestFileRunner::TestFileRunner(QString path, TokenSource tokens, Timing timing, std::FILE* out,
                               std::FILE* err)
    : m_path(std::move(path))
    , m_tokens(std::move(tokens))
    , m_timing(timing)
    , m_out(out)
    , m_err(err)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_timing.frameInterval);
    connect(&m_timer, &QTimer::timeout, this, &TestFileRunner::tick);
}

TestFileRunner::~TestFileRunner() = default;

void TestFileRunner::print(const QString& line)
{
    if (m_ended)
        return;
    std::fputs((line + u'\n').toUtf8().constData(), m_out);
    std::fflush(m_out);
}

void TestFileRunner::fail(const QString& line, int status)
{
    std::fputs((line + u'\n').toUtf8().constData(), m_err);
    std::fflush(m_err);
    finish(status);
}

void TestFileRunner::finish(int status)
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    Q_EMIT finished(status);
}

void TestFileRunner::run()
{
    auto read = WAVFile::read(m_path);
    if (const auto* error = std::get_if<WAVFile::FileError>(&read))
        return fail(localized("testFile.unreadable", error->description()), unusableFile);
    if (const auto* error = std::get_if<WAVFile::ReadError>(&read))
        return fail(localized("testFile.unreadable", readErrorText(*error)), unusableFile);
    const WAVFile& wav = std::get<WAVFile>(read);
    if (!wav.isProtocolFormat())
        return fail(
            localized("testFile.wrongFormat", wav.sampleRate, wav.channels, wav.bitsPerSample),
            unusableFile);

    m_frames = PCMChunker::split(wav.pcm, PCM::chunkBytes);
    m_audioBytes = wav.pcm.size();

    // No front application here, so no per-application mode rules; no vocabulary, no last
    // text, and no token until the token task has one.
    const StartMessage start(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                             PCM::sampleRate, Settings::polishMode(), std::nullopt,
                             Settings::manualMode.get(), SessionKind::dictation, std::nullopt,
                             std::nullopt, Settings::dictationLanguage.get());
    const QUrl server = Settings::serverURL.get();
    m_session =
        std::make_unique<DictationSession>(server, start, this, m_timing.connectTimeoutSeconds);

    // A password in the URL stays off the terminal.
    print(localized("testFile.server", server.toString(QUrl::RemovePassword | QUrl::FullyEncoded)));
    print(localized("testFile.file", m_path, QString::number(wav.durationSeconds(), 'f', 2),
                    QString::number(m_frames.size())));
    print(QStringLiteral("→ ") + ClientMessage::start(start).json());

    m_session->setOnMessage(
        [this](const ServerMessage& message, const QString& raw) { onMessage(message, raw); });
    m_session->setOnClose([this](const std::optional<DictationError>& error) { onClose(error); });

    m_tokens().then(this, [this](const std::optional<QString>& token) {
        print(localized("testFile.token",
                        localized(token ? "testFile.tokenFound" : "testFile.tokenMissing")));
        // Without a token the gateway decides.
        m_session->connect(token);
    });

    tick();
    if (!m_stopAt)
        m_timer.start();
}

void TestFileRunner::tick()
{
    if (m_ended)
        return;
    if (m_nextFrame < m_frames.size()) {
        m_session->sendAudio(m_frames.at(m_nextFrame++));
        return;
    }
    m_timer.stop();
    m_stopAt.emplace();
    m_stopAt->start();
    print(localized("testFile.stop", m_audioBytes));
    m_session->stop();
    QTimer::singleShot(m_timing.resultTimeout, this, [this] {
        print(localized("testFile.timeout"));
        finish(noResult);
    });
}

void TestFileRunner::onMessage(const ServerMessage& message, const QString& raw)
{
    QString line = QStringLiteral("← ") + raw;
    if (m_stopAt)
        line += QString::asprintf(" (+%.0fms)", m_stopAt->nsecsElapsed() / 1e6);
    print(line);
    if (message.is<FinalResult>() || message.is<CommandResult>())
        m_gotFinal = true;
    else if (const auto* error = message.get<ServerMessage::Error>())
        print(localized("testFile.userText", localized(QStringLiteral("fail.") +
                                                       toRaw(failureFromServerCode(error->code)))));
}

void TestFileRunner::onClose(const std::optional<DictationError>& error)
{
    if (!error) {
        print(localized("testFile.closed"));
    } else {
        print(localized("testFile.closedError", sessionErrorText(*error)));
        print(localized("testFile.userText", localized(QStringLiteral("fail.") +
                                                       toRaw(failureFromSession(*error, true)))));
    }
    // An error after a result still counts as a result.
    finish(m_gotFinal ? gotResult : noResult);
}

int runTestFile(int& argc, char** argv, const QString& path,
                const std::function<std::shared_ptr<SecretStore>()>& makeSecrets)
{
    QCoreApplication app(argc, argv);
    TestFileRunner::Timing timing;
    // Tests shorten the wait for a result; nothing else sets it.
    bool ok = false;
    const int timeoutMs = qEnvironmentVariableIntValue("OMBRIX_TEST_FILE_RESULT_TIMEOUT_MS", &ok);
    if (ok && timeoutMs > 0)
        timing.resultTimeout = std::chrono::milliseconds(timeoutMs);

    // The same token manager and keyring item as the application, so a user signed in there
    // is signed in here, and a refreshed token is saved back to the same item. Built when
    // the run asks for the token, after the header lines.
    std::unique_ptr<AuthManager> auth;
    const auto tokens = [&auth, &makeSecrets] {
        auth = makeAuthManager(Settings::usesDefaultServer(), makeSecrets());
        return auth->validAccessToken();
    };
    TestFileRunner runner(path, tokens, timing);
    int status = TestFileRunner::noResult;
    QObject::connect(&runner, &TestFileRunner::finished, &app, [&](int s) {
        status = s;
        QCoreApplication::exit(s);
    });
    // Started from the event loop, so that an exit requested by the run is never missed.
    QTimer::singleShot(0, &runner, &TestFileRunner::run);
    app.exec();
    return status;
}
