#pragma once
// ombrix --test-file <wav>: dictates a 16 kHz mono 16-bit WAV file through a real gateway
// session, paced in real time as the microphone would be, and prints the exchange. It uses
// the application's settings and stored sign-in, and never inserts text or touches the
// microphone, the overlay or the history.
#include "core/protocol/DictationSession.h"
#include "platform/SecretStore.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

class TestFileRunner : public QObject
{
    Q_OBJECT
public:
    // Answers the access token for the session, or none when nobody is signed in.
    using TokenSource = std::function<QFuture<std::optional<QString>>()>;

    struct Timing
    {
        std::chrono::milliseconds frameInterval{100};
        // How long after the stop frame the result may take.
        std::chrono::milliseconds resultTimeout{30000};
        double connectTimeoutSeconds = 5;
    };

    // Exit statuses of the mode.
    static constexpr int gotResult = 0;    // closed after a final or command message
    static constexpr int noResult = 1;     // closed without one, or timed out after the stop
    static constexpr int unusableFile = 2; // unreadable, unparsable or not 16 kHz mono 16-bit

    TestFileRunner(QString path, TokenSource tokens, Timing timing, std::FILE* out = stdout,
                   std::FILE* err = stderr);
    ~TestFileRunner() override;

    // Performs the test; `finished` follows once with the exit status, possibly before this
    // returns (an unusable file).
    void run();

Q_SIGNALS:
    void finished(int status);

private:
    void tick();
    void onMessage(const ServerMessage& message, const QString& raw);
    void onClose(const std::optional<DictationError>& error);
    void print(const QString& line);
    void fail(const QString& line, int status);
    void finish(int status);

    const QString m_path;
    TokenSource m_tokens;
    const Timing m_timing;
    std::FILE* m_out;
    std::FILE* m_err;

    std::unique_ptr<DictationSession> m_session;
    QTimer m_timer;
    std::optional<QElapsedTimer> m_stopAt;
    bool m_gotFinal = false;
    bool m_ended = false;
    QList<QByteArray> m_frames;
    qsizetype m_nextFrame = 0;
    qsizetype m_audioBytes = 0;
};

// The mode as the process entry runs it, with the keyring of the desktop's sign-in (built
// when the run asks for the token); answers the exit status.
int runTestFile(int& argc, char** argv, const QString& path,
                const std::function<std::shared_ptr<SecretStore>()>& makeSecrets);
