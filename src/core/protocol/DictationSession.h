#pragma once
// One recording's exchange with the dictation gateway over one WebSocket connection: the
// start message first, then the audio, then stop or cancel; every gateway text frame is
// decoded and handed to the owner, and the end of the exchange is reported exactly once.
//
// All work runs on the session's own serial worker thread ("dev.ombrix.session"); every
// public call only posts to it and returns at once, so calls take effect in the order they
// reach it. Callbacks run on the thread of the given callback context object, in frame
// order, with onClose last.
#include "core/protocol/Protocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// How a session ended abnormally.
struct DictationError
{
    enum class Kind {
        connectFailed,       // the connection never opened; detail says why
        connectionLost,      // a frame could not be sent; detail is the transport's error
        closedWithoutResult, // the connection opened and ended before any result
    };
    Kind kind = Kind::closedWithoutResult;
    QString detail;

    static DictationError connectFailed(const QString& detail)
    {
        return {Kind::connectFailed, detail};
    }
    static DictationError connectionLost(const QString& detail)
    {
        return {Kind::connectionLost, detail};
    }
    static DictationError closedWithoutResult() { return {Kind::closedWithoutResult, {}}; }

    // Used as a failure detail and printed by the file test, so fixed Korean texts.
    QString description() const;

    bool operator==(const DictationError&) const = default;
};

class DictationSession
{
public:
    // A decoded frame and the frame's raw text.
    using MessageCallback = std::function<void(const ServerMessage& message, const QString& raw)>;
    // Absent error: a normal end (after a result, or after a cancel).
    using CloseCallback = std::function<void(const std::optional<DictationError>& error)>;

    // Opens nothing yet. Callbacks are delivered on callbackContext's thread; none is
    // delivered once that object is gone.
    DictationSession(const QUrl& url, const StartMessage& start, QObject* callbackContext,
                     double connectTimeoutSeconds);
    // Dropping a connected session does not end it: it reads to the end, closes and still
    // reports through onClose. A session that was never connected just goes away.
    ~DictationSession();

    DictationSession(const DictationSession&) = delete;
    DictationSession& operator=(const DictationSession&) = delete;

    // Set once, before connect(). A delivery uses the callback as it stood when it was
    // scheduled.
    void setOnMessage(MessageCallback callback);
    void setOnClose(CloseCallback callback);

    const StartMessage& start() const { return m_start; }
    const QUrl& url() const { return m_url; }
    double connectTimeout() const { return m_connectTimeout; }

    // Opens the connection now, while the start message still waits for connect(): the
    // handshake and the token lookup then overlap. Until connect() nothing is sent; a cancel
    // meanwhile closes the connection without a frame.
    void open();
    // Sends the start message as the first frame once the connection is open (opening it
    // first when open() was not called); only the first call does anything. A given token
    // goes into the start message's "token"; without one the message keeps its own. Over a
    // plain "ws" connection to another machine no token is sent at all (see mayCarryToken).
    void connect(const std::optional<QString>& token = std::nullopt);

    // Whether the start message may carry a token to this URL: always over "wss", over
    // plain "ws" only to this machine (a local gateway), never in clear over the network.
    static bool mayCarryToken(const QUrl& url);
    // One PCM chunk as one binary frame, queued until the connection is open. Dropped when
    // empty, after stop or cancel, or once the session has ended.
    void sendAudio(const QByteArray& chunk);
    // Asks for the result: {"type":"stop"} after everything queued before it. Closes nothing.
    void stop();
    // Abandons the recording: on an open connection {"type":"cancel"} is sent and the
    // connection closed; before the opening nothing reaches the gateway. Ends without error.
    void cancel();

private:
    class Worker;

    const QUrl m_url;
    const StartMessage m_start;
    const double m_connectTimeout;
    Worker* m_worker; // lives on the session thread; deletes itself
};
