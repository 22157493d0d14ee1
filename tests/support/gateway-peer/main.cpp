// gateway-peer: the test gateway of tests/support/GatewayPeer.h as a stand-alone program.
// Run `gateway-peer --help` for its interface.
#include "GatewayPeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <ctime>

namespace {

// Printed as it stands by --help. Nothing ties it to the options declared in main() or to the log
// lines built there, so a change to either has to be made here too.
const char* const kHelp = R"(Usage: gateway-peer [options]

A dictation gateway on 127.0.0.1 for tests. It accepts WebSocket connections on any path,
records every frame a client sends and plays a script of replies on each connection.

On start it prints the port it listens on, alone on the first line of standard output,
then serves until it is killed (or, with --once, until its first connection has ended).

Options:
  --port N            listen on port N (default: any free port)
  --script FILE       read the script from a JSON file
  --script-json TEXT  the script as JSON text
  --handshake MODE    accept (default), refuse (HTTP 403), stall (never answer) or
                      drop (close the TCP connection unanswered); overrides the script's
  --log FILE          append one JSON line per event to FILE (written as it happens)
  --once              exit with status 0 after the first connection has ended
  --help              show this text

Script: {"handshake": MODE, "steps": [STEP, ...]}. Steps run in order on each connection;
an await step holds the script until the client's frames satisfy it; when the steps run
out the peer stays silent and keeps reading.
  {"text": "..."}          send a text frame
  {"json": {...}}          send a JSON value as a compact text frame
  {"binary": "BASE64"}     send a binary frame
  {"close": CODE, "reason": "..."}  send a close frame, then end the connection
  {"drop": true}           end the TCP connection without a close frame
  {"reset": true}          abort the TCP connection with a reset
  {"pause": MS}            wait MS milliseconds
  {"awaitFrames": N}       wait until N frames in all have arrived on this connection
  {"awaitType": "stop"}    wait until a text frame with this JSON "type" has arrived
  {"stopReading": true}    read nothing more from the client
  {"silence": true}        stop the script here

Example: reply to a stop with a result and close normally:
  {"steps": [{"awaitType": "stop"},
             {"json": {"type": "final", "text": "hello"}},
             {"close": 1000}]}

Log lines:
  {"event":"open","connection":1,"atUs":1200,"clockUs":81234567}
  {"event":"frame","connection":1,"atUs":1234,"clockUs":81234601,"kind":"text",...}
  {"event":"frame","connection":1,"atUs":1300,"clockUs":81234667,"kind":"binary",
   "size":3200,"base64":"..."}
  {"event":"end","connection":1,"atUs":2000,"handshakeDone":true,"clientCloseCode":1000}
    ("clientCloseCode" is null when the client sent no close frame; "open" is the opening
    handshake answered; "clockUs" is CLOCK_MONOTONIC when the line was written, for
    timing against another process)
)";

// Writes to standard error, which leaves standard output to the port number. It returns the exit
// status, so main() can report and leave in one statement; 2 marks a bad call, while a port that
// cannot be opened gives 1.
int usage(const QString& why)
{
    std::fprintf(stderr, "gateway-peer: %s\n(see gateway-peer --help)\n", qPrintable(why));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({u"port"_qs, {}, u"N"_qs});
    parser.addOption({u"script"_qs, {}, u"FILE"_qs});
    parser.addOption({u"script-json"_qs, {}, u"TEXT"_qs});
    parser.addOption({u"handshake"_qs, {}, u"MODE"_qs});
    parser.addOption({u"log"_qs, {}, u"FILE"_qs});
    parser.addOption({u"once"_qs, {}});
    parser.addOption({u"help"_qs, {}});
    // parse() leaves errors to the caller, where process() would print its own message and exit.
    // It runs before the check for --help, so an unknown option beside --help still ends in an
    // error.
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.isSet(u"help"_qs)) {
        std::fputs(kHelp, stdout);
        return 0;
    }

    GatewayPeer::Script script;
    QByteArray scriptText;
    // --script wins when both script options are given. With neither, or with an empty file,
    // scriptText stays empty and the default Script is used.
    if (parser.isSet(u"script"_qs)) {
        QFile file(parser.value(u"script"_qs));
        if (!file.open(QIODevice::ReadOnly))
            return usage(u"cannot read the script file: "_qs + file.errorString());
        scriptText = file.readAll();
    } else if (parser.isSet(u"script-json"_qs)) {
        scriptText = parser.value(u"script-json"_qs).toUtf8();
    }
    if (!scriptText.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(scriptText, &error);
        // Text that does not parse gives a null document, so this one check catches broken JSON as
        // well as valid JSON of another kind, such as an array.
        if (!document.isObject())
            return usage(u"the script is not a JSON object: "_qs + error.errorString());
        QString why;
        const auto parsed = GatewayPeer::Script::fromJson(document.object(), &why);
        if (!parsed)
            return usage(u"bad script: "_qs + why);
        script = *parsed;
    }
    if (parser.isSet(u"handshake"_qs)) {
        // Reading the option as a script of one key accepts the same mode names as a script file
        // does. Only the handshake is copied from it: a script with "stall" and three steps, run
        // with --handshake accept, keeps its three steps.
        const auto parsed = GatewayPeer::Script::fromJson(
            QJsonObject{{u"handshake"_qs, parser.value(u"handshake"_qs)}});
        if (!parsed)
            return usage(u"unknown handshake mode"_qs);
        script.handshake = parsed->handshake;
    }

    QFile log;
    if (parser.isSet(u"log"_qs)) {
        log.setFileName(parser.value(u"log"_qs));
        // Append mode keeps the lines of earlier runs, so a reader that wants one run must start
        // with a new file.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return usage(u"cannot write the log: "_qs + log.errorString());
    }
    // Without --log the file is never opened and each call returns at once, so the handlers below
    // need no check of their own.
    const auto writeLog = [&log](const QJsonObject& line) {
        if (!log.isOpen())
            return;
        log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        // A reader can follow the log during the run, and lines already written survive when the
        // process is killed, which is its usual end.
        log.flush();
    };

    bool ok = false;
    // Without --port the value is empty, which gives 0 and ok false; that is why ok counts only
    // when the option is set. Port 0 lets the system pick a free one.
    const uint port = parser.value(u"port"_qs).toUInt(&ok);
    // The upper limit matters because of the cast to quint16 further down: 70000 would otherwise
    // become 4464.
    if (parser.isSet(u"port"_qs) && (!ok || port > 65535))
        return usage(u"bad port"_qs);

    // Declared after the log, the parser and writeLog, which its handlers use by reference, so it
    // is destroyed before them.
    GatewayPeer peer;
    peer.setScript(script);
    QObject::connect(&peer, &GatewayPeer::frameReceived, [&](const GatewayPeer::Frame& f) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // clockUs joins both parts of the clock in microseconds: 81 s and 234601000 ns give
        // 81000000 + 234601 = 81234601. Seconds are widened to 64 bits before the multiplication,
        // which could overflow a 32-bit time type.
        QJsonObject line{{u"event"_qs, u"frame"_qs},
                         {u"connection"_qs, f.connection},
                         {u"atUs"_qs, f.atUs},
                         {u"clockUs"_qs, qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000},
                         {u"kind"_qs, f.binary ? u"binary"_qs : u"text"_qs}};
        if (f.binary) {
            // size counts the raw bytes, not the encoded text: a frame of 3200 bytes becomes 4268
            // base64 characters. The encoding is needed because JSON strings cannot carry
            // arbitrary bytes.
            line.insert(u"size"_qs, f.data.size());
            line.insert(u"base64"_qs, QString::fromLatin1(f.data.toBase64()));
        } else {
            line.insert(u"text"_qs, f.text());
        }
        writeLog(line);
    });
    QObject::connect(&peer, &GatewayPeer::connectionOpened, [&](int connection, qint64 atUs) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        writeLog({{u"event"_qs, u"open"_qs},
                  {u"connection"_qs, connection},
                  {u"atUs"_qs, atUs},
                  {u"clockUs"_qs, qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000}});
    });
    QObject::connect(&peer, &GatewayPeer::connectionEnded, [&](const GatewayPeer::Ending& e) {
        // The close code is optional; without one the key is still written, with null, so a reader
        // can tell "no close frame" from a code without testing for the key.
        writeLog({{u"event"_qs, u"end"_qs},
                  {u"connection"_qs, e.connection},
                  {u"atUs"_qs, e.atUs},
                  {u"handshakeDone"_qs, e.handshakeDone},
                  {u"clientCloseCode"_qs, e.clientCloseCode ? QJsonValue(*e.clientCloseCode)
                                                            : QJsonValue(QJsonValue::Null)}});
        // Comes after the "end" line, so the log is complete before the event loop is told to
        // stop. The status passed here is what app.exec() returns from main().
        if (parser.isSet(u"once"_qs))
            QCoreApplication::exit(0);
    });
    // The handlers are connected before listening starts, so the first connection is logged and
    // counted for --once too.
    if (!peer.listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "gateway-peer: cannot listen on port %u\n", port);
        return 1;
    }
    // Asks the peer for the port instead of printing the option's value, which is 0 when the
    // system chose the number.
    std::printf("%u\n", peer.port());
    // Standard output is usually buffered in blocks when it is a pipe; without the flush, a parent
    // process waiting for the port would get nothing while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
