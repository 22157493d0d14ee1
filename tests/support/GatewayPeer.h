#pragma once
// A dictation gateway on loopback for tests: it records every frame a client sends and
// plays a script of replies, or misbehaves during the opening handshake.
//
// In-process use (the peer lives on the test's thread; pump its event loop, for example
// with testenv::waitFor):
//
//     GatewayPeer peer;
//     peer.setScript(GatewayPeer::Script{{
//         GatewayPeer::Step::awaitType("stop"),
//         GatewayPeer::Step::text(R"({"type":"final","text":"안녕하세요"})"),
//         GatewayPeer::Step::close(1000),
//     }});
//     ASSERT_TRUE(peer.listen());
//     ... connect a client to peer.url() ...
//     testenv::waitFor([&] { return peer.connectionsEnded() == 1; });
//     peer.frames();  // what the client sent, in arrival order
//
// Any request path is accepted (requests() shows what the client asked for). Pings are
// answered and not recorded. Each accepted connection runs the script from its first step. Steps
// run in order; an await step holds the script until the client's frames satisfy it; when the steps
// run out the peer stays silent and keeps reading until the client goes.
//
// Handshake modes (Script::handshake):
//   accept  complete the WebSocket opening handshake (default)
//   refuse  answer the upgrade request with "HTTP/1.1 403 Forbidden" and close
//   stall   read the request and never answer (the client's connect time-out fires)
//   drop    read the request and close the TCP connection without an answer, as a gateway
//           that dies does; the client sees an abnormal closure (1006)
//
// The same script can be read from JSON (Script::fromJson), which the stand-alone
// `gateway-peer` program uses; see its --help for the file form.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

class GatewayPeer : public QObject
{
    Q_OBJECT

public:
    enum class Handshake { accept, refuse, stall, drop };

    struct Step
    {
        enum class Kind {
            text,        // send `data` as a text frame
            binary,      // send `data` as a binary frame
            close,       // close with `code` (and `reason`): a close frame, then the TCP end
            drop,        // end the TCP connection at once, without a close frame
            pause,       // wait `ms` milliseconds
            awaitFrames, // wait until the connection has received `count` frames in all
            awaitType,   // wait until a text frame whose JSON "type" is `type` arrives
            silence,     // stop the script here; keep reading
            stopReading, // read nothing more, so the client's sends back up in its buffers
            reset,       // abort the TCP connection with a reset (RST), as a crashed host does
        };
        Kind kind = Kind::silence;
        QByteArray data;
        int code = 1000;
        QString reason;
        int ms = 0;
        int count = 0;
        QString type;

        static Step text(const QByteArray& utf8);
        static Step text(const QString& text) { return Step::text(text.toUtf8()); }
        static Step text(const char* utf8) { return Step::text(QByteArray(utf8)); }
        static Step binary(const QByteArray& bytes);
        static Step close(int code = 1000, const QString& reason = {});
        static Step drop();
        static Step pause(int ms);
        static Step awaitFrames(int count);
        static Step awaitType(const QString& type);
        static Step silence();
        static Step stopReading();
        static Step reset();
    };

    struct Script
    {
        QList<Step> steps;
        Handshake handshake = Handshake::accept;

        // {"handshake": "accept"|"refuse"|"stall"|"drop", "steps": [step, ...]} where a step
        // is one of: {"text": "<frame text>"}, {"json": <any JSON, sent compact>},
        // {"binary": "<base64>"}, {"close": <code>, "reason": "<text>"}, {"drop": true},
        // {"pause": <ms>}, {"awaitFrames": <count>}, {"awaitType": "<type>"},
        // {"silence": true}, {"stopReading": true}, {"reset": true}. Absent when the document does
        // not have this form; `error` then says why.
        static std::optional<Script> fromJson(const QJsonObject& object, QString* error = nullptr);

        // A command session's answer, as the gateway gives it: after the client's stop, the
        // transcript of what was said ("sttMs" 80), then {"type":"command","action":action,
        // "raw":raw,"totalMs":150} with `fields` added ("mode", "on", "text", "lang",
        // "unlisted"), then a normal close.
        static Script command(const QString& raw, const QString& action,
                              const QJsonObject& fields = {});
    };

    // One frame the peer received.
    struct Frame
    {
        int connection = 0; // 1 for the first accepted connection, then 2, ...
        bool binary = false;
        QByteArray data; // the payload; UTF-8 for a text frame
        qint64 atUs = 0; // arrival, microseconds since the peer was created (monotonic)

        QString text() const { return QString::fromUtf8(data); }
        // The text frame's JSON object; empty for a binary frame or non-object text.
        QJsonObject json() const;
    };

    // How one connection ended, as the peer saw it.
    struct Ending
    {
        int connection = 0;
        bool handshakeDone = false;
        // The code of the client's close frame (its answer when the peer closed first),
        // absent when the client sent none; a close frame without a code reads as 1005.
        std::optional<int> clientCloseCode;
        qint64 atUs = 0;
    };

    explicit GatewayPeer(QObject* parent = nullptr);
    ~GatewayPeer() override;

    // Applies to connections accepted from then on.
    void setScript(const Script& script);
    // Runs one step now on an open connection, outside its script (for example a reset
    // once the test has seen what it waited for). False when that connection is not open.
    bool perform(int connection, const Step& step);

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(quint16 port = 0);
    quint16 port() const;
    // ws://127.0.0.1:<port>/v1/dictate
    QUrl url() const;

    QList<Frame> frames() const { return m_frames; }
    QList<Frame> frames(int connection) const;
    QList<Ending> endings() const { return m_endings; }
    // The raw opening request (request line and headers) of each connection, in order.
    QList<QByteArray> requests() const { return m_requests; }
    int connectionsAccepted() const { return m_nextConnection - 1; }
    // When each connection's opening handshake was answered (the connection open), in order,
    // on the clock of nowUs().
    QList<qint64> openedAtUs() const { return m_openedUs; }
    int connectionsEnded() const { return static_cast<int>(m_endings.size()); }
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }

Q_SIGNALS:
    void frameReceived(const GatewayPeer::Frame& frame);
    // The opening handshake of a connection was answered: the connection is open.
    void connectionOpened(int connection, qint64 atUs);
    void connectionEnded(const GatewayPeer::Ending& ending);

private:
    struct Connection;

    void onTcpConnection();
    void onBytes(Connection* connection);
    void parseFrames(Connection* connection);
    void sendFrame(Connection* connection, quint8 opcode, const QByteArray& payload);
    void record(Connection* connection, bool binary, const QByteArray& data);
    void run(Connection* connection, const Step& step);
    void advance(Connection* connection);
    void end(Connection* connection);

    QTcpServer* m_tcp = nullptr;
    Script m_script;
    QElapsedTimer m_clock;
    QList<qint64> m_openedUs;
    QList<Frame> m_frames;
    QList<Ending> m_endings;
    QList<QByteArray> m_requests;
    QList<std::shared_ptr<Connection>> m_connections;
    int m_nextConnection = 1;
};

Q_DECLARE_METATYPE(GatewayPeer::Frame)
Q_DECLARE_METATYPE(GatewayPeer::Ending)
