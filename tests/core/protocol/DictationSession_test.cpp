// The session against a real WebSocket gateway on loopback (tests/support/GatewayPeer).
#include "core/protocol/DictationSession.h"

#include "GatewayPeer.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Step = GatewayPeer::Step;

// Fixed, because the expected JSON texts below spell it out byte for byte.
const QString kId = u"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a"_qs;

// Token, vocabulary, last text and language are all left unset here, and the expected bytes show
// that unset values are omitted from the JSON rather than written as null.
StartMessage plainStart()
{
    return StartMessage(kId, 16000, PolishMode::minimal, std::nullopt, DictationMode::dev,
                        SessionKind::dictation);
}

// A u8 literal has the element type char8_t in C++20, which does not convert to const char*, hence
// the cast. The length is found from the terminating zero, so a text with a zero inside would be
// cut there.
QByteArray utf8(const char8_t* text)
{
    return QByteArray(reinterpret_cast<const char*>(text));
}

// The callback side of a session: records what arrives, in order, and on which thread.
class Owner : public QObject
{
public:
    // Held by pointer so that a test can drop the session while this object lives on and keeps
    // recording its callbacks.
    std::unique_ptr<DictationSession> session;
    QList<ServerMessage> messages;
    QStringList raws;
    // An empty list means that the session has not ended; an entry of nullopt means that it ended
    // without an error. Tests compare the whole list, so a second close would fail them too.
    QList<std::optional<DictationError>> closes;
    bool messageAfterClose = false;
    bool offThread = false;
    // Runs after the message has been recorded, so the handler may drop the session without losing
    // the entry.
    std::function<void(const ServerMessage&)> onEachMessage;

    // Only builds the session and installs the callbacks; the caller still has to call open() or
    // connect() to reach the gateway. The returned reference is valid only while the session
    // member holds that object, so it must not be used after a reset.
    DictationSession& open(const QUrl& url, const StartMessage& start = plainStart(),
                           double timeout = 5)
    {
        session = std::make_unique<DictationSession>(url, start, this, timeout);
        session->setOnMessage([this](const ServerMessage& m, const QString& raw) {
            // The flags are accumulated with |=, so one callback on a wrong thread, or one message
            // after a close, stays visible however many correct ones follow.
            offThread |= QThread::currentThread() != thread();
            messageAfterClose |= !closes.isEmpty();
            messages.append(m);
            raws.append(raw);
            if (onEachMessage)
                onEachMessage(m);
        });
        session->setOnClose([this](const std::optional<DictationError>& e) {
            offThread |= QThread::currentThread() != thread();
            closes.append(e);
        });
        return *session;
    }

    // Returns at the first close, whatever its value. A test that cares about the reason, or about
    // there being just one, has to look at closes itself.
    bool waitClosed(int ms = 10000)
    {
        return testenv::waitFor([this] { return !closes.isEmpty(); }, ms);
    }
};

// Sets only the first member of the script; the others, such as the handshake, keep their
// defaults. Tests that need another handshake build a Script themselves.
GatewayPeer::Script script(QList<Step> steps)
{
    return GatewayPeer::Script{std::move(steps)};
}

// Different fill letters tell the chunks apart when the received frames are compared, so a swapped
// or repeated chunk is noticed.
QByteArray chunk(char fill, qsizetype size = 3200)
{
    return QByteArray(size, fill);
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup in the namespace of the printed type, so
// it stands outside the unnamed namespace. Without it a failed comparison would not show the
// readable description.
void PrintTo(const DictationError& e, std::ostream* os)
{
    *os << e.description().toStdString();
}

// The comparison is on bytes, not on parsed JSON, so it also fixes the form: keys in alphabetical
// order, no spaces, slashes left unescaped and non-ASCII text as plain UTF-8. A vocabulary term
// without aliases still gets an empty array.
TEST(DictationSession, StartMessageBytesGoFirstOnTheWire)
{
    const struct
    {
        const char* name;
        StartMessage start;
        // The argument for connect(). When it is absent, a token already in the message survives,
        // as the "own" case shows.
        std::optional<QString> token;
        QByteArray expected;
    } cases[] = {
        {"plain", plainStart(), std::nullopt,
         R"({"kind":"dictation","mode":"dev","polish":"minimal","sampleRate":16000,)"
         R"("sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a","type":"start"})"},
        {"token given to connect", plainStart(), u"eyJh/bGci+OiJ=="_qs,
         R"({"kind":"dictation","mode":"dev","polish":"minimal","sampleRate":16000,)"
         R"("sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a","token":"eyJh/bGci+OiJ==",)"
         R"("type":"start"})"},
        {"token of the message kept",
         StartMessage(kId, 16000, PolishMode::off, u"own"_qs, DictationMode::daily,
                      SessionKind::dictation),
         std::nullopt,
         R"({"kind":"dictation","mode":"daily","polish":"off","sampleRate":16000,)"
         R"("sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a","token":"own","type":"start"})"},
        {"vocabulary and Japanese",
         StartMessage(kId, 16000, PolishMode::minimal, std::nullopt, DictationMode::dev,
                      SessionKind::dictation,
                      QList<UserVocabEntry>{{u"src/main.rs"_qs, {u"메인 러스트"_qs, u"main"_qs}},
                                            {u"Ombrix"_qs, {}}},
                      std::nullopt, DictationLanguage::ja),
         u"t"_qs,
         utf8(u8R"({"kind":"dictation","lang":"ja","mode":"dev","polish":"minimal",)"
              u8R"("sampleRate":16000,"sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a",)"
              u8R"("token":"t","type":"start","userVocab":[{"aliases":["메인 러스트","main"],)"
              u8R"("term":"src/main.rs"},{"aliases":[],"term":"Ombrix"}]})")},
        {"command with last text",
         StartMessage(kId, 16000, PolishMode::minimal, std::nullopt, DictationMode::dev,
                      SessionKind::command, std::nullopt, u"「東京」へ/行く \"quoted\"\n"_qs),
         std::nullopt,
         utf8(u8R"({"kind":"command","lastText":"「東京」へ/行く \"quoted\"\n","mode":"dev",)"
              u8R"("polish":"minimal","sampleRate":16000,)"
              u8R"("sessionId":"3f2b8c1e-9d4a-4e6b-a1c2-0f9e8d7c6b5a","type":"start"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayPeer peer;
        // The gateway closes as soon as the first frame is in. These sessions end without a
        // result, and the test leaves that unchecked because it is only about the bytes sent.
        peer.setScript(script({Step::awaitFrames(1), Step::close(1000)}));
        ASSERT_TRUE(peer.listen());
        Owner owner;
        owner.open(peer.url(), c.start).connect(c.token);
        ASSERT_TRUE(owner.waitClosed());
        ASSERT_EQ(peer.frames().size(), 1);
        EXPECT_FALSE(peer.frames()[0].binary);
        EXPECT_EQ(peer.frames()[0].data, c.expected);
    }
}

// Calls made before the connection is open are held back and go out in call order behind the start
// message. stop() is part of that order, so it closes the audio without overtaking it.
TEST(DictationSession, QueuedAudioAndStopFollowTheStartMessageInOrder)
{
    GatewayPeer peer;
    peer.setScript(script({Step::awaitType(u"stop"_qs),
                           Step::text(R"({"type":"final","text":"됐어요","raw":"됐어요"})"),
                           Step::close(1000)}));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    DictationSession& s = owner.open(peer.url());
    s.sendAudio(chunk('a')); // before connect
    s.connect(u"tok"_qs);
    s.sendAudio(chunk('b', 10)); // before the opening
    s.sendAudio({});             // empty audio is never sent
    s.stop();
    s.sendAudio(chunk('c')); // after stop: dropped
    s.stop();                // a second stop sends nothing
    s.connect(u"other"_qs);  // a second connect opens nothing
    ASSERT_TRUE(owner.waitClosed());

    const QList<GatewayPeer::Frame> frames = peer.frames();
    // Start, 3200 bytes of 'a', 10 bytes of 'b', stop. The empty chunk, the 'c' chunk and the
    // second stop would each raise this count if they were sent.
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[0].json().value(u"token").toString(), u"tok"_qs);
    EXPECT_TRUE(frames[1].binary);
    EXPECT_EQ(frames[1].data, chunk('a'));
    EXPECT_TRUE(frames[2].binary);
    EXPECT_EQ(frames[2].data, chunk('b', 10));
    EXPECT_FALSE(frames[3].binary);
    EXPECT_EQ(frames[3].data, QByteArray(R"({"type":"stop"})"));
    EXPECT_EQ(peer.connectionsAccepted(), 1);

    ASSERT_EQ(owner.messages.size(), 1);
    // The reply has only text and raw, so the remaining fields of the result must fall back to
    // false and empty values instead of making the message undecodable.
    EXPECT_EQ(owner.messages[0],
              ServerMessage{(FinalResult{u"됐어요"_qs, u"됐어요"_qs, false, {}, {}, {}})});
    // The raw string keeps the key order of the gateway's reply (type, text, raw), so it is the
    // received text and not a new serialisation of the decoded message.
    EXPECT_EQ(owner.raws[0], u"{\"type\":\"final\",\"text\":\"됐어요\",\"raw\":\"됐어요\"}"_qs);
    EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
    EXPECT_FALSE(owner.offThread);
}

// The connection opens while the token is still looked up; the start message, with the token,
// is still the first frame, and audio recorded meanwhile follows it.
TEST(DictationSession, OpenedBeforeTheTokenTheStartIsStillTheFirstFrame)
{
    GatewayPeer peer;
    peer.setScript(script({Step::awaitType(u"stop"_qs),
                           Step::text(R"({"type":"final","text":"됐어요"})"), Step::close(1000)}));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    DictationSession& s = owner.open(peer.url());
    // Starts the connection without a token. The later connect() supplies the token and releases
    // the start message together with the audio queued so far.
    s.open();
    s.sendAudio(chunk('a'));
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsAccepted() == 1; }));
    // That nothing was sent cannot be awaited as a condition. The pause gives a frame sent too
    // early time to arrive, so that the check after it means something.
    testenv::pumpFor(50);
    EXPECT_TRUE(peer.frames().isEmpty()); // nothing before the start message
    s.sendAudio(chunk('b'));
    s.connect(u"tok"_qs);
    s.stop();
    ASSERT_TRUE(owner.waitClosed());

    const QList<GatewayPeer::Frame> frames = peer.frames();
    // One chunk was queued before the connection was accepted and one after it. Both must wait for
    // the start message and keep their order.
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[0].json().value(u"type").toString(), u"start"_qs);
    EXPECT_EQ(frames[0].json().value(u"token").toString(), u"tok"_qs);
    EXPECT_EQ(frames[1].data, chunk('a'));
    EXPECT_EQ(frames[2].data, chunk('b'));
    EXPECT_EQ(frames[3].data, QByteArray(R"({"type":"stop"})"));
    EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
}

// A session that has sent no start message has nothing to take back, so neither cancelling nor
// dropping it may put a frame on the wire. Not even a cancel message goes out, unlike on a started
// session.
TEST(DictationSession, OpenedButNeverStartedItEndsWithoutAFrame)
{
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "dropped");
        GatewayPeer peer;
        peer.setScript(script({Step::silence()}));
        ASSERT_TRUE(peer.listen());
        Owner owner;
        owner.open(peer.url()).open();
        // The connection has to exist before it is ended. Otherwise the session could finish
        // before reaching the gateway, and the wait for one ended connection below would fail.
        ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsAccepted() == 1; }));
        if (cancelled)
            owner.session->cancel();
        else
            owner.session.reset();
        ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));
        EXPECT_TRUE(peer.frames().isEmpty());
    }
}

TEST(DictationSession, OpensWithTheUrlAloneOnItsOwnThread)
{
    GatewayPeer peer;
    ASSERT_TRUE(peer.listen());
    Owner owner;
    owner.open(peer.url()).connect();
    // Once the start frame is in, the session's thread must be running, so its name can be looked
    // for below.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() == 1; }));

    // Linux keeps 15 characters of a thread name.
    bool named = false;
    // Linux lists each thread of the process as a directory here, and its comm file holds the name
    // followed by a newline, which trimmed() removes. A thread that ends between the listing and
    // the opening just fails to open and is passed over.
    for (const QString& task :
         QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/"_qs + task + u"/comm"_qs);
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "dev.ombrix.sess")
            named = true;
    }
    EXPECT_TRUE(named);

    ASSERT_EQ(peer.requests().size(), 1);
    const QList<QByteArray> lines = peer.requests()[0].split('\n');
    EXPECT_TRUE(lines[0].startsWith("GET /v1/dictate HTTP/1.1")) << lines[0].toStdString();
    for (const QByteArray& line : lines.mid(1)) {
        // Header names are case-insensitive, so they are compared in lower case. Splitting at the
        // line feed leaves a carriage return on each line; trimming turns the blank line after the
        // headers into an empty name, which is skipped.
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (name.isEmpty())
            continue;
        // What any WebSocket client must send, and nothing of ours: no origin, subprotocol,
        // authorisation or cookies.
        EXPECT_TRUE(name == "host" || name == "upgrade" || name == "connection" ||
                    name == "sec-websocket-key" || name == "sec-websocket-version" ||
                    name == "user-agent")
            << line.toStdString();
    }
    owner.session->cancel();
    ASSERT_TRUE(owner.waitClosed());
}

TEST(DictationSession, CancelBeforeTheOpeningSendsNothing)
{
    // Before connect: ends at once; the later connect does nothing.
    {
        GatewayPeer peer;
        ASSERT_TRUE(peer.listen());
        Owner owner;
        DictationSession& s = owner.open(peer.url());
        s.sendAudio(chunk('a'));
        // No connection exists yet, so the session can report its end at once, and it does so
        // without an error. That end is final: the connect() after it must not bring the session
        // back to life.
        s.cancel();
        s.connect();
        ASSERT_TRUE(owner.waitClosed());
        EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));

        // A second session through the same peer is its first connection.
        Owner second;
        // This gives an unwanted connection of the first session time to show up. When the second
        // session's frame is in, the count of accepted connections would be 2 if the cancelled one
        // had connected after all.
        second.open(peer.url()).connect();
        ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() == 1; }));
        EXPECT_EQ(peer.connectionsAccepted(), 1);
        second.session->cancel();
        ASSERT_TRUE(second.waitClosed());
    }
    // After connect, while the handshake is still unanswered.
    {
        GatewayPeer peer;
        GatewayPeer::Script stalled;
        stalled.handshake = GatewayPeer::Handshake::stall;
        peer.setScript(stalled);
        ASSERT_TRUE(peer.listen());
        Owner owner;
        DictationSession& s = owner.open(peer.url());
        s.connect();
        s.sendAudio(chunk('a'));
        s.stop();
        // Once the request has reached the gateway, the handshake is under way and cannot finish.
        // Cancelling earlier might hit the session before it had connected, which is a different
        // case.
        ASSERT_TRUE(testenv::waitFor([&] { return peer.requests().size() == 1; }));
        s.cancel();
        ASSERT_TRUE(owner.waitClosed());
        // Giving up during the handshake is the caller's own wish, so it is reported as an end
        // without error and not as connectFailed. The queued start, audio and stop are thrown
        // away.
        EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
        ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));
        EXPECT_TRUE(peer.frames().isEmpty());
    }
}

TEST(DictationSession, CancelOnAnOpenConnectionSendsOneCancelAndCloses)
{
    GatewayPeer peer;
    ASSERT_TRUE(peer.listen());
    Owner owner;
    DictationSession& s = owner.open(peer.url());
    s.connect();
    s.sendAudio(chunk('a'));
    // Start and audio must be through before the cancel. With the queue empty, the cancel message
    // has to be the third frame, and anything sent after it would show as a fourth.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() == 2; }));
    s.cancel();
    s.cancel();
    s.stop();
    s.sendAudio(chunk('b'));
    ASSERT_TRUE(owner.waitClosed());
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));

    const QList<GatewayPeer::Frame> frames = peer.frames();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[2].data, QByteArray(R"({"type":"cancel"})"));
    // 1000 is the WebSocket code for a normal closure: the session completes the closing handshake
    // instead of just dropping the connection.
    EXPECT_EQ(peer.endings()[0].clientCloseCode, 1000);
    EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
}

TEST(DictationSession, ConnectFailuresCarryTheirDetail)
{
    using Kind = DictationError::Kind;
    const struct
    {
        const char* name;
        GatewayPeer::Handshake handshake;
        // Short only for the stalled handshake, which ends through the time-out alone. The other
        // two get 5, so that their own failure arrives first and is not mistaken for a time-out.
        double timeout;
        std::optional<QString> detail; // absent: any transport text
    } cases[] = {
        {"time-out", GatewayPeer::Handshake::stall, 0.3, u"timeout"_qs},
        {"dropped handshake", GatewayPeer::Handshake::drop, 5, u"closed 1006"_qs},
        {"refused handshake", GatewayPeer::Handshake::refuse, 5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayPeer peer;
        GatewayPeer::Script s;
        s.handshake = c.handshake;
        peer.setScript(s);
        ASSERT_TRUE(peer.listen());
        Owner owner;
        owner.open(peer.url(), plainStart(), c.timeout).connect();
        ASSERT_TRUE(owner.waitClosed());
        ASSERT_EQ(owner.closes.size(), 1);
        ASSERT_TRUE(owner.closes[0].has_value());
        EXPECT_EQ(owner.closes[0]->kind, Kind::connectFailed);
        if (c.detail)
            EXPECT_EQ(owner.closes[0]->detail, *c.detail);
        else
            EXPECT_FALSE(owner.closes[0]->detail.isEmpty());
        EXPECT_TRUE(peer.frames().isEmpty());
    }

    // Nothing listening at all.
    QTcpServer unused;
    // Listening for a moment makes the system pick a free port. After the close, a connection to
    // that port is refused.
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const quint16 port = unused.serverPort();
    unused.close();
    Owner owner;
    owner.open(QUrl(u"ws://127.0.0.1:%1/v1/dictate"_qs.arg(port))).connect();
    ASSERT_TRUE(owner.waitClosed());
    ASSERT_TRUE(owner.closes[0].has_value());
    EXPECT_EQ(owner.closes[0]->kind, Kind::connectFailed);
    EXPECT_FALSE(owner.closes[0]->detail.isEmpty());
}

// What counts is whether a final, command or error message has come in. After one of them the
// session ends without error, even on a drop or on close code 1011; partials and transcripts do
// not count, so a normal 1000 close after them is still closedWithoutResult.
TEST(DictationSession, EndOfAnOpenConnectionDependsOnTheResult)
{
    const auto partial = Step::text(R"({"type":"partial","text":"안"})");
    const auto transcript = Step::text(R"({"type":"transcript","text":"안녕","sttMs":20})");
    const struct
    {
        const char* name;
        QList<Step> steps;
        qsizetype messages;
        std::optional<DictationError> end;
    } cases[] = {
        {"partials then close",
         {partial, transcript, Step::close(1000)},
         2,
         DictationError::closedWithoutResult()},
        {"partials then drop", {partial, Step::drop()}, 1, DictationError::closedWithoutResult()},
        {"close with an odd code",
         {Step::close(4001, u"bye"_qs)},
         0,
         DictationError::closedWithoutResult()},
        {"final then close",
         {partial, Step::text(R"({"type":"final","text":"x"})"), Step::close(1000)},
         2,
         std::nullopt},
        {"command then drop",
         {Step::text(R"({"type":"command","action":"undoEdit"})"), Step::drop()},
         1,
         std::nullopt},
        {"error then close 1011",
         {Step::text(R"({"type":"error","code":"unauthorized"})"), Step::close(1011)},
         1,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayPeer peer;
        // Every script first waits for the stop, so the session has nothing left to send when the
        // connection ends. A send that fails after a result is reported differently, as the test
        // for connectionLost shows.
        QList<Step> steps{Step::awaitType(u"stop"_qs)};
        steps += c.steps;
        peer.setScript(script(steps));
        ASSERT_TRUE(peer.listen());
        Owner owner;
        DictationSession& s = owner.open(peer.url());
        s.connect();
        s.stop();
        ASSERT_TRUE(owner.waitClosed());
        EXPECT_EQ(owner.messages.size(), c.messages);
        EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{c.end}));
        EXPECT_FALSE(owner.messageAfterClose);
    }
}

TEST(DictationSession, UndecodableAndHugeFramesAreDroppedWithoutLosingTheRest)
{
    const QByteArray hugeGarbage(4 * 1024 * 1024, '{');
    // Builds a partial message of exactly the given size. The frame with one x is 29 bytes long,
    // and offset 26 is just behind the opening quote of the text, so adding bytes - 29 more x
    // gives a text of bytes - 28 characters.
    const auto partialOf = [](qsizetype bytes) {
        const QByteArray frame = R"({"type":"partial","text":")" + QByteArray(1, 'x') + R"("})";
        return QByteArray(frame).insert(26, QByteArray(bytes - frame.size(), 'x'));
    };
    // At the cap a frame is read, one byte beyond it is dropped like a malformed one.
    const QByteArray atTheCap = partialOf(ServerMessage::maxFrameBytes);
    const QByteArray overTheCap = partialOf(ServerMessage::maxFrameBytes + 1);
    GatewayPeer peer;
    peer.setScript(script({
        Step::awaitFrames(1),
        Step::text("not json"),
        Step::text(R"({"type":"partial","text":"하나"})"),
        Step::text(R"({"text":"no type"})"),
        Step::text(R"({"type":"final","text":1})"),
        Step::binary("\x01\x02"),
        Step::text(hugeGarbage),
        Step::text(overTheCap),
        Step::text(atTheCap),
        Step::text(R"({"type":"final","text":"둘"})"),
        Step::text(R"({"type":"partial","text":"after the result"})"),
        Step::close(1000),
    }));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    owner.open(peer.url()).connect();
    ASSERT_TRUE(owner.waitClosed());

    // Four of the ten frames survive: the first partial, the one at the cap, the final and the
    // partial after it. A message that follows the result is still delivered while the connection
    // is open.
    ASSERT_EQ(owner.messages.size(), 4);
    EXPECT_EQ(owner.messages[0], ServerMessage{ServerMessage::Partial{u"하나"_qs}});
    EXPECT_EQ(owner.messages[1].get<ServerMessage::Partial>()->text.size(),
              ServerMessage::maxFrameBytes - 28);
    EXPECT_EQ(owner.messages[2].get<FinalResult>()->text, u"둘"_qs);
    EXPECT_EQ(owner.messages[3], ServerMessage{ServerMessage::Partial{u"after the result"_qs}});
    EXPECT_EQ(owner.raws[0], u"{\"type\":\"partial\",\"text\":\"하나\"}"_qs);
    // The frame with a number as its text is dropped and is no result. The later valid final is
    // what makes this an end without error.
    EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
}

// A message far beyond the cap is not gathered in memory at all: the connection ends.
TEST(DictationSession, AMessageFarBeyondTheCapEndsTheConnection)
{
    GatewayPeer peer;
    // The script never closes the connection, so the end seen below must come from the session's
    // side. The final behind the huge message must be lost with it, which leaves the session
    // without a result.
    peer.setScript(script({
        Step::awaitFrames(1),
        Step::text(QByteArray(9 * ServerMessage::maxFrameBytes, ' ')),
        Step::text(R"({"type":"final","text":"never"})"),
        Step::silence(),
    }));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    owner.open(peer.url()).connect();
    ASSERT_TRUE(owner.waitClosed());
    EXPECT_TRUE(owner.messages.isEmpty());
    ASSERT_EQ(owner.closes.size(), 1);
    EXPECT_EQ(owner.closes[0], DictationError::closedWithoutResult());
}

TEST(DictationSession, ManyFramesArriveInOrder)
{
    QList<Step> steps{Step::awaitFrames(1)};
    for (int i = 0; i < 300; ++i)
        steps.append(Step::text(QStringLiteral(R"({"type":"partial","text":"%1"})").arg(i)));
    steps.append(Step::text(R"({"type":"final","text":"end"})"));
    steps.append(Step::close(1000));
    GatewayPeer peer;
    peer.setScript(script(steps));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    owner.open(peer.url()).connect();
    ASSERT_TRUE(owner.waitClosed());
    ASSERT_EQ(owner.messages.size(), 301);
    // Each text is its own index, so a lost, doubled or swapped frame shows up at the first
    // position that is off.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(owner.messages[i], ServerMessage{ServerMessage::Partial{QString::number(i)}});
    EXPECT_TRUE(owner.messages[300].is<FinalResult>());
}

TEST(DictationSession, FramesAfterTheEndAreNotDelivered)
{
    // The gateway answers a cancel with a result the session no longer wants.
    GatewayPeer peer;
    peer.setScript(script({Step::awaitType(u"cancel"_qs),
                           Step::text(R"({"type":"final","text":"late"})"), Step::close(1000)}));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    DictationSession& s = owner.open(peer.url());
    s.connect();
    // The start message must be out first. A cancel before the opening sends nothing, and the
    // gateway would then wait in vain for the frame that triggers its late result.
    ASSERT_TRUE(testenv::waitFor([&] { return peer.frames().size() == 1; }));
    s.cancel();
    ASSERT_TRUE(owner.waitClosed());
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));
    // A late message could still sit in this thread's event queue when the connection has ended.
    // Handling the pending events gives it the chance to arrive before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.messages.isEmpty());
    EXPECT_EQ(owner.closes.size(), 1);
}

TEST(DictationSession, FailedSendAfterAResultIsAConnectionLoss)
{
    // The gateway stops reading after the first chunk, answers, and then the connection is
    // reset while the client still has audio waiting to go out.
    GatewayPeer peer;
    // The two awaited frames are the start message and the first chunk. The reset is not part of
    // the script: the test performs it only after the final has been delivered, so that the result
    // is certain to come before the loss.
    peer.setScript(script(
        {Step::awaitFrames(2), Step::stopReading(), Step::text(R"({"type":"final","text":"x"})")}));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    DictationSession& s = owner.open(peer.url());
    s.connect();
    for (int i = 0; i < 640; ++i) // 40 MiB: more than the kernel buffers hold
        s.sendAudio(chunk('a', 64 * 1024));
    ASSERT_TRUE(testenv::waitFor([&] { return !owner.messages.isEmpty(); }));
    ASSERT_TRUE(peer.perform(1, Step::reset()));
    ASSERT_TRUE(owner.waitClosed());
    ASSERT_EQ(owner.closes.size(), 1);
    ASSERT_TRUE(owner.closes[0].has_value());
    // The earlier result does not hide this failure, because audio was still waiting to be sent.
    // With nothing left to send, a drop after a result ends without error.
    EXPECT_EQ(owner.closes[0]->kind, DictationError::Kind::connectionLost);
    EXPECT_FALSE(owner.closes[0]->detail.isEmpty());
}

TEST(DictationSession, OnCloseRunsOnceWhateverEndsTheConnection)
{
    // A result, then the connection drops: the socket reports an error and a disconnection,
    // and the connect time-out passes later; onClose still runs once.
    GatewayPeer peer;
    peer.setScript(
        script({Step::awaitFrames(1), Step::text(R"({"type":"final","text":"x"})"), Step::drop()}));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    owner.open(peer.url(), plainStart(), 0.3).connect();
    ASSERT_TRUE(owner.waitClosed());

    // A second session with the same time-out, created later, times out later: once it has,
    // the first one's time-out has fired too.
    GatewayPeer stalled;
    GatewayPeer::Script s;
    s.handshake = GatewayPeer::Handshake::stall;
    stalled.setScript(s);
    ASSERT_TRUE(stalled.listen());
    Owner later;
    // The handshake stalls, so only the time-out can end this session. That makes its close a
    // clock for the first session's time-out, without a fixed pause.
    later.open(stalled.url(), plainStart(), 0.3).connect();
    ASSERT_TRUE(later.waitClosed());
    QCoreApplication::processEvents();

    EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
    EXPECT_EQ(owner.messages.size(), 1);
}

TEST(DictationSession, DroppedSessionStillReadsToTheEndAndReports)
{
    // The command flow lets go of its session as soon as the command result is in.
    GatewayPeer peer;
    peer.setScript(script(
        {Step::awaitType(u"stop"_qs), Step::text(R"({"type":"command","action":"pressEnter"})"),
         Step::text(R"({"type":"transcript","text":"tail"})"), Step::close(1000)}));
    ASSERT_TRUE(peer.listen());
    Owner owner;
    // The session is destroyed from inside its own callback. The second message runs the handler
    // again, where resetting the empty pointer does nothing.
    owner.onEachMessage = [&owner](const ServerMessage&) { owner.session.reset(); };
    DictationSession& s = owner.open(peer.url());
    s.connect();
    // The reference is last used here. The callback that destroys the session runs on this thread,
    // during the wait below, so both calls before it still reach a living object.
    s.stop();
    ASSERT_TRUE(owner.waitClosed());
    EXPECT_EQ(owner.session, nullptr);
    // The transcript arrives after the owner has let go, yet it is delivered, and the close is
    // reported as well. Dropping a started session therefore neither cancels it nor silences its
    // callbacks.
    EXPECT_EQ(owner.messages.size(), 2);
    EXPECT_EQ(owner.closes, (QList<std::optional<DictationError>>{std::nullopt}));
    ASSERT_TRUE(testenv::waitFor([&] { return peer.connectionsEnded() == 1; }));
    EXPECT_EQ(peer.endings()[0].clientCloseCode, 1000);
}

// Failures of the connection put their detail in parentheses behind a fixed sentence. An end
// without a result has no detail to show.
TEST(DictationSession, ErrorDescriptions)
{
    EXPECT_EQ(DictationError::connectFailed(u"timeout"_qs).description(),
              u"서버에 연결하지 못했습니다(timeout)"_qs);
    EXPECT_EQ(DictationError::connectionLost(u"reset"_qs).description(),
              u"서버 연결이 끊겼습니다(reset)"_qs);
    EXPECT_EQ(DictationError::closedWithoutResult().description(),
              u"결과 없이 연결이 끝났습니다"_qs);
}

TEST(DictationSession, TokensTravelEncryptedOrOnlyToThisMachine)
{
    // An encrypted address may name any host, and the scheme may be in capitals. A plain ws
    // address must name this machine itself, as localhost or as a loopback address in IPv4 or
    // IPv6; port and path play no part.
    for (const char* yes :
         {"wss://gw.example.com/v1/dictate", "ws://127.0.0.1:9/v1/dictate",
          "ws://localhost/v1/dictate", "ws://[::1]:8080/v1/dictate", "WSS://gw.example.com"})
        EXPECT_TRUE(DictationSession::mayCarryToken(QUrl(QString::fromLatin1(yes)))) << yes;
    for (const char* no : {"ws://gw.example.com/v1/dictate", "ws://10.0.0.7/v1/dictate",
                           "ws://0.0.0.0:9/v1/dictate", "http://127.0.0.1", ""})
        EXPECT_FALSE(DictationSession::mayCarryToken(QUrl(QString::fromLatin1(no)))) << no;

    // On the wire: 0.0.0.0 reaches this machine's peer but does not name it, so it stands in
    // for a remote host here. The start message goes out without the token.
    GatewayPeer peer;
    peer.setScript(script({Step::awaitFrames(1), Step::close(1000)}));
    ASSERT_TRUE(peer.listen());
    // Only the host is replaced; port and path stay those of the peer, so the connection still
    // arrives there.
    QUrl anyHost = peer.url();
    anyHost.setHost(u"0.0.0.0"_qs);
    Owner owner;
    owner.open(anyHost, plainStart()).connect(u"secret-token"_qs);
    ASSERT_TRUE(owner.waitClosed());
    ASSERT_EQ(peer.frames().size(), 1);
    // The searched word is both the JSON key and a part of the value given to connect(), so this
    // fails if either of them gets through. The session still connects and starts; it only leaves
    // the token out.
    EXPECT_FALSE(peer.frames()[0].data.contains("token"));
    EXPECT_TRUE(peer.frames()[0].data.contains(R"("type":"start")"));
}
