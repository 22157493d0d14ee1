/*
 * Runs a WebSocket server on the loopback address that plays a script of steps to each client.
 * onBytes() collects bytes and answers the opening handshake, parseFrames() cuts them into frames,
 * and record() stores each whole message and calls advance(), which runs steps until one has to
 * wait. Each connection keeps its own place in the one shared script, while perform() runs a
 * single step outside it. Connection objects stay in the list after end(), because slots and
 * timers hold plain pointers to them.
 */
#include "GatewayPeer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>

// The server side of RFC 6455, written out here rather than taken from a library so that a
// test can make the gateway misbehave at any point: stall or drop the handshake, stop
// reading, reset the connection, or close with any code.
struct GatewayPeer::Connection
{
    // 0 until the request head is complete, or until the end if that comes first; frames, endings
    // and perform() go by this number.
    int id = 0;
    QPointer<QTcpSocket> socket;
    QByteArray buffer;     // bytes read and not yet parsed
    bool upgraded = false; // the opening handshake was answered
    // False after a stalled handshake or a stopReading step; nothing turns it on again.
    bool reading = true;
    quint8 messageOpcode = 0; // of a fragmented message in progress
    QByteArray message;
    // Index in the script's steps of the next one to run.
    qsizetype step = 0;
    // Whole messages, text and binary, since the connection opened; a message in three fragments
    // counts once.
    int received = 0;
    QStringList types; // "type" of every JSON text frame received
    bool pausing = false;
    bool closeSent = false;
    std::optional<int> clientCloseCode;
    bool ended = false;
};

namespace {
GatewayPeer::Step stepOf(GatewayPeer::Step::Kind kind)
{
    GatewayPeer::Step s;
    s.kind = kind;
    return s;
}
} // namespace

GatewayPeer::Step GatewayPeer::Step::text(const QByteArray& utf8)
{
    Step s = stepOf(Kind::text);
    s.data = utf8;
    return s;
}

GatewayPeer::Step GatewayPeer::Step::binary(const QByteArray& bytes)
{
    Step s = stepOf(Kind::binary);
    s.data = bytes;
    return s;
}

GatewayPeer::Step GatewayPeer::Step::close(int code, const QString& reason)
{
    Step s = stepOf(Kind::close);
    s.code = code;
    s.reason = reason;
    return s;
}

GatewayPeer::Step GatewayPeer::Step::drop()
{
    return stepOf(Kind::drop);
}

GatewayPeer::Step GatewayPeer::Step::pause(int ms)
{
    Step s = stepOf(Kind::pause);
    s.ms = ms;
    return s;
}

GatewayPeer::Step GatewayPeer::Step::awaitFrames(int count)
{
    Step s = stepOf(Kind::awaitFrames);
    s.count = count;
    return s;
}

GatewayPeer::Step GatewayPeer::Step::awaitType(const QString& type)
{
    Step s = stepOf(Kind::awaitType);
    s.type = type;
    return s;
}

GatewayPeer::Step GatewayPeer::Step::silence()
{
    return stepOf(Kind::silence);
}
GatewayPeer::Step GatewayPeer::Step::stopReading()
{
    return stepOf(Kind::stopReading);
}
GatewayPeer::Step GatewayPeer::Step::reset()
{
    return stepOf(Kind::reset);
}

GatewayPeer::Script GatewayPeer::Script::command(const QString& raw, const QString& action,
                                                 const QJsonObject& fields)
{
    const auto compact = [](const QJsonObject& o) {
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    // The fixed fields are inserted after the caller's and replace those of the same name. The
    // replies wait for the client's "stop" message, then go out as transcript, command and a
    // normal close (1000).
    QJsonObject frame = fields;
    frame.insert(u"type"_qs, u"command"_qs);
    frame.insert(u"action"_qs, action);
    frame.insert(u"raw"_qs, raw);
    frame.insert(u"totalMs"_qs, 150);
    return Script{{
        Step::awaitType(u"stop"_qs),
        Step::text(compact({{u"type"_qs, u"transcript"_qs}, {u"text"_qs, raw}, {u"sttMs"_qs, 80}})),
        Step::text(compact(frame)),
        Step::close(1000),
    }};
}

std::optional<GatewayPeer::Script> GatewayPeer::Script::fromJson(const QJsonObject& object,
                                                                 QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<Script> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    Script script;
    const QJsonValue handshake = object.value(u"handshake");
    if (!handshake.isUndefined()) {
        // A value that is not a string reads as empty and is refused as an unknown mode; a missing
        // key keeps the script's default.
        const QString mode = handshake.toString();
        if (mode == u"accept")
            script.handshake = Handshake::accept;
        else if (mode == u"refuse")
            script.handshake = Handshake::refuse;
        else if (mode == u"stall")
            script.handshake = Handshake::stall;
        else if (mode == u"drop")
            script.handshake = Handshake::drop;
        else
            return fail(QStringLiteral("unknown handshake mode"));
    }
    const QJsonValue steps = object.value(u"steps");
    if (!steps.isUndefined() && !steps.isArray())
        return fail(QStringLiteral("\"steps\" must be an array"));
    int index = 0;
    for (const QJsonValue& value : steps.toArray()) {
        ++index;
        const QJsonObject s = value.toObject();
        const auto whole = [](const QJsonValue& v) { return v.isDouble() && v.toDouble() >= 0; };
        // The first key that fits decides the kind, so a step with both "text" and "close" is a
        // text step. Except for "json", a value of the wrong type falls through to the later keys:
        // {"drop": false} or {"pause": -1} ends as not understood.
        if (s.value(u"text").isString()) {
            script.steps.append(Step::text(s.value(u"text").toString()));
        } else if (s.contains(u"json")) {
            const QJsonValue json = s.value(u"json");
            const QByteArray bytes =
                json.isObject()  ? QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)
                : json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                                 : QByteArray();
            if (bytes.isEmpty())
                return fail(
                    QStringLiteral("step %1: \"json\" must be an object or array").arg(index));
            script.steps.append(Step::text(bytes));
        } else if (s.value(u"binary").isString()) {
            const auto decoded = QByteArray::fromBase64Encoding(
                s.value(u"binary").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("step %1: \"binary\" is not base64").arg(index));
            script.steps.append(Step::binary(*decoded));
        } else if (whole(s.value(u"close"))) {
            script.steps.append(
                Step::close(s.value(u"close").toInt(), s.value(u"reason").toString()));
        } else if (s.value(u"drop").toBool()) {
            script.steps.append(Step::drop());
        } else if (whole(s.value(u"pause"))) {
            script.steps.append(Step::pause(s.value(u"pause").toInt()));
        } else if (whole(s.value(u"awaitFrames"))) {
            script.steps.append(Step::awaitFrames(s.value(u"awaitFrames").toInt()));
        } else if (s.value(u"awaitType").isString()) {
            script.steps.append(Step::awaitType(s.value(u"awaitType").toString()));
        } else if (s.value(u"silence").toBool()) {
            script.steps.append(Step::silence());
        } else if (s.value(u"stopReading").toBool()) {
            script.steps.append(Step::stopReading());
        } else if (s.value(u"reset").toBool()) {
            script.steps.append(Step::reset());
        } else {
            return fail(QStringLiteral("step %1 is not understood").arg(index));
        }
    }
    return script;
}

QJsonObject GatewayPeer::Frame::json() const
{
    // Binary frames and text that is not a JSON object both give an empty object.
    if (binary)
        return {};
    return QJsonDocument::fromJson(data).object();
}

GatewayPeer::GatewayPeer(QObject* parent)
    : QObject(parent)
    , m_tcp(new QTcpServer(this))
{
    qRegisterMetaType<GatewayPeer::Frame>();
    qRegisterMetaType<GatewayPeer::Ending>();
    m_clock.start();
    connect(m_tcp, &QTcpServer::newConnection, this, &GatewayPeer::onTcpConnection);
}

GatewayPeer::~GatewayPeer()
{
    // Each connection is marked as ended and disconnected from this object first, so that abort()
    // cannot call back into a half-destroyed peer or signal an ending.
    for (const auto& c : std::as_const(m_connections)) {
        c->ended = true;
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
        }
    }
}

void GatewayPeer::setScript(const Script& script)
{
    // The script is read at the handshake and at each step, so a change also affects open
    // connections, which go on from their index in the new steps.
    m_script = script;
}

bool GatewayPeer::listen(quint16 port)
{
    // Port 0 lets the system choose a free one, which port() and url() then report.
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

quint16 GatewayPeer::port() const
{
    return m_tcp->serverPort();
}

QUrl GatewayPeer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/dictate").arg(port()));
}

QList<GatewayPeer::Frame> GatewayPeer::frames(int connection) const
{
    QList<Frame> out;
    for (const Frame& f : m_frames) {
        if (f.connection == connection)
            out.append(f);
    }
    return out;
}

bool GatewayPeer::perform(int connection, const Step& step)
{
    for (const auto& c : std::as_const(m_connections)) {
        // Only a connection that has finished its handshake and not ended can take a step. The
        // waiting kinds do nothing here, yet give true.
        if (c->id == connection && c->upgraded && !c->ended && c->socket) {
            run(c.get(), step);
            return true;
        }
    }
    return false;
}

void GatewayPeer::onTcpConnection()
{
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        m_connections.append(c);
        Connection* raw = c.get();
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onBytes(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { end(raw); });
        // Bytes may have arrived before readyRead was connected, and no signal would come for
        // them.
        onBytes(raw);
    }
}

void GatewayPeer::onBytes(Connection* c)
{
    if (c->ended || !c->reading || !c->socket)
        return;
    c->buffer += c->socket->readAll();
    if (c->upgraded) {
        parseFrames(c);
        return;
    }
    const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Numbered and stored before the handshake mode is looked at, so a refused, stalled or dropped
    // client also shows up among the requests. The + 2 keeps the line end of the last header and
    // leaves out the blank line.
    if (c->id == 0) {
        c->id = m_nextConnection++;
        m_requests.append(c->buffer.left(headEnd + 2));
    }
    switch (m_script.handshake) {
    case Handshake::accept:
        break;
    case Handshake::refuse:
        c->socket->write(
            "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        c->socket->disconnectFromHost();
        return;
    case Handshake::stall:
        c->reading = false;
        return;
    case Handshake::drop:
        c->socket->abort();
        // Does nothing if abort() has already led to end() through the disconnected signal.
        end(c);
        return;
    }

    static const QRegularExpression keyLine(QStringLiteral("^sec-websocket-key:\\s*(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::MultilineOption);
    const QString head = QString::fromLatin1(c->buffer.left(headEnd));
    const QRegularExpressionMatch key = keyLine.match(head.split(u'\r').join(QString()));
    if (!key.hasMatch()) {
        c->socket->write(
            "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        c->socket->disconnectFromHost();
        return;
    }
    // RFC 6455 has the server prove that it read the key: SHA-1 over the key and this fixed GUID,
    // in base64. A conforming client gives up the connection if the value differs.
    const QByteArray accept = QCryptographicHash::hash(key.captured(1).toLatin1() +
                                                           "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                       QCryptographicHash::Sha1)
                                  .toBase64();
    c->socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                     accept + "\r\n\r\n");
    m_openedUs.append(nowUs());
    Q_EMIT connectionOpened(c->id, m_openedUs.last());
    // Frames sent right behind the request head stay in the buffer and are parsed below. The
    // script runs first, so steps that wait for nothing go out before the client's first frame is
    // handled.
    c->buffer.remove(0, headEnd + 4);
    c->upgraded = true;
    advance(c);
    parseFrames(c);
}

void GatewayPeer::parseFrames(Connection* c)
{
    // Checked again for each frame, since a step run by record() can end the connection or stop
    // the reading.
    while (!c->ended && c->reading && c->socket) {
        const QByteArray& b = c->buffer;
        // Returning early leaves the buffer whole, so the same frame is read from its start when
        // more bytes come.
        if (b.size() < 2)
            return;
        const auto b0 = static_cast<quint8>(b[0]);
        const auto b1 = static_cast<quint8>(b[1]);
        const bool fin = b0 & 0x80;
        const quint8 opcode = b0 & 0x0f;
        const bool masked = b1 & 0x80;
        quint64 length = b1 & 0x7f;
        qsizetype pos = 2;
        // Lengths up to 125 sit in the second byte; 126 and 127 announce two or eight more bytes.
        // A masked frame of 300 bytes has 126, then 0x01 0x2C, its mask at offset 4 and its
        // payload at 8.
        if (length == 126) {
            if (b.size() < 4)
                return;
            length = qFromBigEndian<quint16>(b.constData() + 2);
            pos = 4;
        } else if (length == 127) {
            if (b.size() < 10)
                return;
            length = qFromBigEndian<quint64>(b.constData() + 2);
            pos = 10;
        }
        const qsizetype maskAt = pos;
        if (masked)
            pos += 4;
        // Checked before waiting for the payload, so a huge announced length is not collected; it
        // also keeps the casts to qsizetype in range.
        if (length > quint64(256) * 1024 * 1024) { // far beyond any audio chunk
            run(c, Step::close(1009));
            return;
        }
        if (quint64(b.size() - pos) < length)
            return;
        QByteArray payload = b.mid(pos, static_cast<qsizetype>(length));
        if (masked) {
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ b[maskAt + (i % 4)]);
        }
        // Removed only after the unmasking, because `b` refers to this buffer and the mask is read
        // through it.
        c->buffer.remove(0, pos + static_cast<qsizetype>(length));

        switch (opcode) {
        case 0x0: // continuation
        case 0x1: // text
        case 0x2: // binary
            // A continuation keeps the opcode of the first fragment. Control frames may come
            // between fragments and leave the collected message alone.
            if (opcode != 0)
                c->messageOpcode = opcode;
            c->message += payload;
            if (fin) {
                const bool binary = c->messageOpcode == 0x2;
                record(c, binary, std::exchange(c->message, QByteArray()));
            }
            break;
        case 0x8: { // close
            // The bytes 03 E8 give 1000; a payload too short for a code gives 1005, the RFC's
            // value for no code present.
            c->clientCloseCode =
                payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1005;
            // If the server closed first, this frame is the answer to its own and needs no other.
            // Otherwise the client's code is sent back without its reason.
            if (!c->closeSent) {
                c->closeSent = true;
                sendFrame(c, 0x8, payload.left(2));
            }
            // The server ends the TCP connection once both close frames have passed.
            if (c->socket)
                c->socket->disconnectFromHost();
            return;
        }
        case 0x9: // ping
            sendFrame(c, 0xA, payload);
            break;
        default: // pong and reserved opcodes
            break;
        }
    }
}

void GatewayPeer::sendFrame(Connection* c, quint8 opcode, const QByteArray& payload)
{
    if (!c->socket)
        return;
    QByteArray frame;
    // The top bit marks a final frame: text goes out as 0x81, with no fragments. The mask bit of
    // the length byte stays clear, as RFC 6455 requires of a server.
    frame.append(static_cast<char>(0x80 | opcode));
    const auto n = static_cast<quint64>(payload.size());
    if (n < 126) {
        frame.append(static_cast<char>(n));
    } else if (n <= 0xffff) {
        frame.append(static_cast<char>(126));
        char len[2];
        qToBigEndian<quint16>(static_cast<quint16>(n), len);
        frame.append(len, 2);
    } else {
        frame.append(static_cast<char>(127));
        char len[8];
        qToBigEndian<quint64>(n, len);
        frame.append(len, 8);
    }
    frame.append(payload);
    c->socket->write(frame);
}

void GatewayPeer::record(Connection* c, bool binary, const QByteArray& data)
{
    // Stored and counted before the signal and advance(), so a waiting step sees the message that
    // just came.
    m_frames.append(Frame{c->id, binary, data, nowUs()});
    ++c->received;
    if (!binary) {
        const QJsonValue type = QJsonDocument::fromJson(data).object().value(u"type");
        if (type.isString())
            c->types.append(type.toString());
    }
    Q_EMIT frameReceived(m_frames.last());
    advance(c);
}

void GatewayPeer::run(Connection* c, const Step& step)
{
    if (!c->socket)
        return;
    switch (step.kind) {
    case Step::Kind::text:
        sendFrame(c, 0x1, step.data);
        break;
    case Step::Kind::binary:
        sendFrame(c, 0x2, step.data);
        break;
    case Step::Kind::close: {
        // One close frame per connection, also when the client's was answered already.
        if (c->closeSent)
            break;
        c->closeSent = true;
        char code[2];
        qToBigEndian<quint16>(static_cast<quint16>(step.code), code);
        sendFrame(c, 0x8, QByteArray(code, 2) + step.reason.toUtf8());
        // Wait for the client's answering close frame; a client that never answers is cut
        // off after a while.
        QPointer<QTcpSocket> socket = c->socket;
        QTimer::singleShot(3000, this, [socket] {
            if (socket)
                socket->abort();
        });
        break;
    }
    case Step::Kind::drop:
        c->socket->flush(); // what the script sent before still goes out, then the FIN
        c->socket->abort();
        end(c);
        break;
    case Step::Kind::reset: {
        // A zero linger time makes close() send a reset instead of an orderly end.
        const linger off{1, 0};
        ::setsockopt(static_cast<int>(c->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off,
                     sizeof off);
        c->socket->abort();
        end(c);
        break;
    }
    case Step::Kind::stopReading:
        c->reading = false;
        // With a one-byte limit the socket takes almost nothing more from the system, so the
        // receive window fills and the client's writes back up.
        c->socket->setReadBufferSize(1);
        break;
    case Step::Kind::pause:
    case Step::Kind::awaitFrames:
    case Step::Kind::awaitType:
    case Step::Kind::silence:
        break;
    }
}

void GatewayPeer::advance(Connection* c)
{
    while (!c->pausing && !c->ended && c->socket && c->upgraded &&
           c->step < m_script.steps.size()) {
        const Step step = m_script.steps[c->step];
        switch (step.kind) {
        case Step::Kind::pause:
            // The index moves past the pause at once, so the timer goes on with the next step;
            // `pausing` keeps messages that arrive meanwhile from running the script early.
            c->pausing = true;
            ++c->step;
            QTimer::singleShot(step.ms, this, [this, c] {
                c->pausing = false;
                advance(c);
            });
            return;
        case Step::Kind::awaitFrames:
            // Counts from the opening, not from this step: after awaitFrames(2), awaitFrames(3)
            // needs one more message. record() calls again when one comes.
            if (c->received < step.count)
                return;
            break;
        case Step::Kind::awaitType:
            // A type seen at an earlier time passes too, so two waits for "stop" are met by one
            // message.
            if (!c->types.contains(step.type))
                return;
            break;
        case Step::Kind::silence:
            // Skips the rest of the script; the connection stays open and pings are still
            // answered.
            c->step = m_script.steps.size();
            return;
        default:
            run(c, step);
            break;
        }
        ++c->step;
    }
}

void GatewayPeer::end(Connection* c)
{
    // An ending can be reported both by the step that caused it and by the socket's signal; only
    // the first is recorded.
    if (c->ended)
        return;
    c->ended = true;
    if (c->id == 0) // went away before its request was complete
        c->id = m_nextConnection++;
    m_endings.append(Ending{c->id, c->upgraded, c->clientCloseCode, nowUs()});
    if (c->socket) {
        // Disconnected so that no later signal comes back here, and deleted later because this may
        // run inside one of the socket's own signals.
        c->socket->disconnect(this);
        c->socket->deleteLater();
    }
    Q_EMIT connectionEnded(m_endings.last());
}
