// services: dbus
// ombrix --handoff-mcp against a scripted client, byte for byte, with this test process as
// the running application: it owns the application's bus name and runs the real relay.
#include "app/handoff/HandoffApprovals.h"
#include "app/handoff/HandoffMCPServer.h"
#include "core/handoff/HandoffApprovalRpc.h"

#include "McpClient.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace HandoffApproval;
using testenv::McpClient;

namespace {

// The id is larger than a signed 64-bit integer or the exact range of a double can hold. Replies
// must carry the same digits, so this line fails a server that turns the id into a number and
// back.
const QByteArray approveLine =
    R"({"jsonrpc":"2.0","id":12345678901234567890,"method":"tools/call","params":{"name":)"
    R"("approve","arguments":{"tool_name":"Bash","input":{"command":"rm -r /tmp/x"},)"
    R"("tool_use_id":"t1"}}})";

// Leaves out "jsonrpc" and "tool_use_id", which the server does not insist on. The command is
// inserted unescaped, so it must hold no quote or backslash.
QByteArray approveCallWithId(int id, const char* command)
{
    return QStringLiteral(R"({"id":%1,"method":"tools/call","params":{"name":"approve",)"
                          R"("arguments":{"tool_name":"Bash","input":{"command":"%2"}}}})")
        .arg(id)
        .arg(QLatin1String(command))
        .toUtf8();
}

// The id is passed as JSON text, so 2 is given as the bytes "2" and a string id would need its own
// quotes. An allowed call gets its input back unchanged.
QByteArray allowReply(const QByteArray& id, const QJsonObject& input)
{
    return decisionResponse(id, Decision::allow, input, {});
}

// A refusal carries a message instead of the input, which tells the user's denial from a timeout.
QByteArray denyReply(const QByteArray& id, const QString& message)
{
    return decisionResponse(id, Decision::deny, {}, message);
}

// Must stay equal to the input inside approveLine, as the replies to that line are compared with
// it.
const QJsonObject rmInput{{"command", "rm -r /tmp/x"}};

// Each test writes request lines to a server process through McpClient and compares its output
// lines. Questions that need a decision cross the bus to the relay below, land in the list of
// requests and are settled with relay.answer. The list runs over the whole test, so counts include
// the questions of every client started in it.
class HandoffMCPServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("dbus");
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected());
        // The name has to be held before a client asks, since a question sent without it does not
        // reach the relay.
        ASSERT_TRUE(bus.registerService(applicationName));
        relay.onRequest = [this](const HandoffApprovals::Pending& pending) { requests << pending; };
        relay.start();
    }
    void TearDown() override { QDBusConnection::sessionBus().unregisterService(applicationName); }

    // Another program on the bus, which must not be able to answer.
    void forgeAnswer(const QString& id, const QString& behavior, const QString& destination)
    {
        QDBusConnection forger =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
        // An empty destination means a broadcast; otherwise only the named connection receives the
        // signal.
        QDBusMessage answer = destination.isEmpty()
                                  ? QDBusMessage::createSignal(objectPath, interface, answerMember)
                                  : QDBusMessage::createTargetedSignal(destination, objectPath,
                                                                       interface, answerMember);
        answer << QVariantMap{{"id", id}, {"behavior", behavior}};
        ASSERT_TRUE(forger.send(answer));
    }

    // True once at least this many questions have come in since the test began, false when the
    // time runs out. A surplus is not noticed here, so tests that forbid one check the size
    // themselves.
    bool waitForRequests(int count, int timeoutMs = 5000)
    {
        return testenv::waitFor([&] { return requests.size() >= count; }, timeoutMs);
    }

    HandoffApprovals relay{QFileInfo(testenv::ombrixBinary()).canonicalFilePath()};
    QList<HandoffApprovals::Pending> requests;
};

TEST_F(HandoffMCPServerTest, AnswersTheProtocolInOrderAndIgnoresWhatIsNoRequest)
{
    McpClient client;
    ASSERT_TRUE(client.started());
    client.send("");
    client.send("garbage");
    client.send(R"([{"id":1,"method":"ping"}])");
    client.send(R"({"jsonrpc":"2.0","id":5,"result":{}})");
    client.send(R"({"method":"notifications/initialized"})");
    // A call of the tool without an id is never decided: nothing is asked or answered.
    client.send(R"({"method":"tools/call","params":{"name":"approve","arguments":{}}})");
    // Ends in a carriage return and a line feed, and has a string id; the reply must keep the
    // quotes of "s-1".
    client.sendRaw("{\"jsonrpc\":\"2.0\",\"id\":\"s-1\",\"method\":\"initialize\",\"params\":"
                   "{\"protocolVersion\":\"2025-06-18\"}}\r\n");
    client.send(R"({"id":2,"method":"tools/list"})");
    // A line arriving in pieces waits for its end.
    client.sendRaw(R"({"id":3,"meth)");
    // The pause lets the server read the first half by itself, so the two pieces are not joined
    // before they reach it.
    testenv::pumpFor(100);
    client.sendRaw("od\":\"ping\"}\n");
    client.send(R"({"id":4,"method":"resources/list"})");

    // Replies come in the order of the requests. That the first line read belongs to "s-1"
    // therefore proves that none of the lines sent before it was answered.
    for (const char* line : {
             R"({"id":"s-1","jsonrpc":"2.0","result":{"capabilities":{"tools":{}},)"
             R"("protocolVersion":"2025-06-18","serverInfo":{"name":"qv","version":"1"}}})",
             R"({"id":2,"jsonrpc":"2.0","result":{"tools":[{"description":"Asks the user in )"
             R"(a dialog whether Claude Code may run this tool call.","inputSchema":)"
             R"({"properties":{"input":{"type":"object"},"tool_name":{"type":"string"},)"
             R"("tool_use_id":{"type":"string"}},"required":["tool_name","input"],)"
             R"("type":"object"},"name":"approve"}]}})",
             R"({"id":3,"jsonrpc":"2.0","result":{}})",
             R"({"error":{"code":-32601,"message":"method not found"},"id":4,"jsonrpc":"2.0"})",
         })
        EXPECT_EQ(client.nextLine(), QByteArray(line) + '\n');
    // Bytes without a final line feed are dropped at the end of input.
    client.sendRaw(R"({"id":6,"method":"ping"})");
    // A clean end of input is a normal exit, even with an unfinished line left over.
    EXPECT_EQ(client.closeAndWait(), 0);
    EXPECT_TRUE(client.quietFor(0));
    EXPECT_EQ(client.standardError(), QByteArray());
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(HandoffMCPServerTest, EndsAtOnceWhenInputClosesBeforeAnyMessage)
{
    McpClient client;
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.closeAndWait(), 0);
    EXPECT_EQ(client.standardError(), QByteArray());
}

TEST_F(HandoffMCPServerTest, FixedTestAnswerAsksNothing)
{
    // Only the exact text "allow" allows. Another case, or "allowAll", which the user could choose
    // in the dialog, is a denial here.
    const struct
    {
        QStringList arguments;
        bool allowed;
    } cases[] = {
        {{"--test-approve", "allow"}, true},
        {{"--test-approve", "deny"}, false},
        {{"--test-approve", "Allow"}, false},
        {{"--test-approve", "allowAll", "--test-approve", "allow"}, false}, // the first counts
    };
    for (const auto& c : cases) {
        McpClient client(c.arguments);
        ASSERT_TRUE(client.started());
        // Two calls per server show that the fixed answer holds beyond the first one.
        for (int id : {1, 2}) {
            client.send(approveCallWithId(id, "ls"));
            const QByteArray idText = QByteArray::number(id);
            EXPECT_EQ(client.nextLine(), c.allowed ? allowReply(idText, {{"command", "ls"}})
                                                   : denyReply(idText, denyMessage))
                << c.arguments.join(' ').toStdString();
        }
        EXPECT_EQ(client.closeAndWait(), 0);
    }
    // Gives a question sent by mistake time to arrive before the list is checked.
    testenv::pumpFor(200);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(HandoffMCPServerTest, AsksTheApplicationAndWaitsForItsAnswer)
{
    // "--test-approve" as the last argument gives no test answer: the user is asked.
    McpClient client({"--test-approve"});
    ASSERT_TRUE(client.started());
    client.send(approveLine);
    ASSERT_TRUE(waitForRequests(1));
    // A UUID in capitals and without braces, in groups of 8, 4, 4, 4 and 12 digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                    .match(requests[0].id)
                    .hasMatch())
        << requests[0].id.toStdString();
    EXPECT_EQ(requests[0].summary, "rm -r /tmp/x");

    // While the question waits, a ping is answered only after it.
    client.send(R"({"id":"p","method":"ping"})");
    // The server handles one request at a time, so the ping stays unread or held until the
    // question is settled; the two replies then follow in order.
    EXPECT_TRUE(client.quietFor(300));
    ASSERT_TRUE(relay.answer(Answer::allow));
    EXPECT_EQ(client.nextLine(), allowReply("12345678901234567890", rmInput));
    EXPECT_EQ(client.nextLine(), QByteArray(R"({"id":"p","jsonrpc":"2.0","result":{}})"
                                            "\n"));

    client.send(approveCallWithId(2, "make"));
    ASSERT_TRUE(waitForRequests(2));
    // Each question has its own id, so that an answer to an earlier one cannot settle a later one.
    EXPECT_NE(requests[1].id, requests[0].id);
    ASSERT_TRUE(relay.answer(Answer::deny));
    EXPECT_EQ(client.nextLine(), denyReply("2", denyMessage));
    EXPECT_EQ(client.closeAndWait(), 0);
}

TEST_F(HandoffMCPServerTest, AllowAllAllowsTheRestOfTheRunUnasked)
{
    McpClient client;
    ASSERT_TRUE(client.started());
    client.send(approveCallWithId(1, "ls"));
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(relay.answer(Answer::allowAll));
    EXPECT_EQ(client.nextLine(), allowReply("1", {{"command", "ls"}}));
    // From here on the server decides alone: both calls are allowed with their own inputs, and the
    // list of requests stays at one.
    client.send(approveCallWithId(2, "make"));
    client.send(approveCallWithId(3, "rm x"));
    EXPECT_EQ(client.nextLine(), allowReply("2", {{"command", "make"}}));
    EXPECT_EQ(client.nextLine(), allowReply("3", {{"command", "rm x"}}));
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(client.closeAndWait(), 0);

    // A new run asks again.
    McpClient next;
    // The permission lived in the first server process, so the new one has to ask, which brings
    // the count to two.
    next.send(approveCallWithId(1, "ls"));
    EXPECT_TRUE(waitForRequests(2));
}

TEST_F(HandoffMCPServerTest, ForgedAndStrayAnswersChangeNothing)
{
    McpClient client;
    ASSERT_TRUE(client.started());
    client.send(approveLine);
    ASSERT_TRUE(waitForRequests(1));
    const QString id = requests[0].id;

    // Another program answers with the right id, addressed to everyone and to the server
    // alone (whose unique name it can learn from the bus); an answer to another question.
    QString server;
    QDBusConnectionInterface* daemon = QDBusConnection::sessionBus().interface();
    // Unique names begin with a colon. The one whose owner has the client's process id is the
    // server's connection.
    for (const QString& name : daemon->registeredServiceNames().value())
        if (name.startsWith(u':') && daemon->servicePid(name).value() == client.processId())
            server = name;
    // An empty name would also turn the targeted answers below into broadcasts.
    ASSERT_FALSE(server.isEmpty());
    forgeAnswer(id, "allowAll", {});
    forgeAnswer(id, "allow", server);
    forgeAnswer("0000", "allow", server);
    EXPECT_TRUE(client.quietFor(500));
    // With no question pending, value_or yields an empty one, whose id does not match, so the
    // check fails instead of reading an empty optional.
    EXPECT_EQ(relay.pending().value_or(HandoffApprovals::Pending{}).id, id);

    // The forged answers all allowed the call, so a denial in the reply shows that the relay's
    // answer is the one that counted.
    ASSERT_TRUE(relay.answer(Answer::deny));
    EXPECT_EQ(client.nextLine(), denyReply("12345678901234567890", denyMessage));
    EXPECT_EQ(client.closeAndWait(), 0);
}

TEST_F(HandoffMCPServerTest, WaitsAsLongAsTheEnvironmentSays)
{
    {
        // Nobody answers: refused after the wait, with the text that names 60 seconds.
        McpClient client({}, {"QV_HANDOFF_APPROVE_TIMEOUT=1"});
        // Started before the line is sent, so the measured time covers the whole wait; the check
        // for 900 leaves a little slack below the full second.
        QElapsedTimer timer;
        timer.start();
        client.send(approveLine);
        ASSERT_TRUE(waitForRequests(1));
        EXPECT_EQ(client.nextLine(4000), denyReply("12345678901234567890", timeoutMessage));
        EXPECT_GE(timer.elapsed(), 900);
        // The relay's answer comes too late for anyone.
        EXPECT_TRUE(relay.answer(Answer::allow));
        // The relay still held the question, as its own limit is longer, but the server has
        // replied already and must not reply to the same id twice.
        EXPECT_TRUE(client.quietFor(200));
        EXPECT_EQ(client.closeAndWait(), 0);
    }
    {
        // Zero: refused at once, although the question was sent.
        McpClient client({}, {"QV_HANDOFF_APPROVE_TIMEOUT=0"});
        client.send(approveLine);
        EXPECT_EQ(client.nextLine(2000), denyReply("12345678901234567890", timeoutMessage));
        // Two, because the question of the first block is still in the list. The refusal does not
        // wait for the question to be delivered, so the arrival is checked afterwards.
        EXPECT_TRUE(waitForRequests(2));
    }
}

TEST_F(HandoffMCPServerTest, WithoutTheApplicationTheQuestionTimesOut)
{
    // The relay keeps running; only the name is given up. The server gets no error to report and
    // simply waits out its half second.
    QDBusConnection::sessionBus().unregisterService(applicationName);
    McpClient client({}, {"QV_HANDOFF_APPROVE_TIMEOUT=0.5"});
    client.send(approveLine);
    EXPECT_EQ(client.nextLine(3000), denyReply("12345678901234567890", timeoutMessage));
    EXPECT_TRUE(requests.isEmpty());
}

// The resident memory's high-water mark of a process, in KiB.
qint64 peakKiB(uint pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // -1 stands for a process that cannot be read, and likewise for a status without the line
    // looked for; the caller's check for a positive value stops the test then.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A line far longer than any request (a valid one, even) is dropped unread and unanswered,
// scanned once and not held, and the request after it is served as usual.
TEST(HandoffMCPServerInput, ALongLineIsDroppedAndTheNextRequestServed)
{
    McpClient client;
    ASSERT_TRUE(client.started());
    // One answered ping makes sure the server is fully up before its memory is measured; otherwise
    // its own start would count as growth.
    client.send(R"({"id":0,"method":"ping"})");
    ASSERT_EQ(client.nextLine(), QByteArray(R"({"id":0,"jsonrpc":"2.0","result":{}})"
                                            "\n"));
    const qint64 before = peakKiB(client.processId());
    ASSERT_GT(before, 0);

    // Well-formed JSON throughout, so its length is the only reason to drop it. The padding alone
    // is 20 MiB, against a bound of 8 MiB.
    QByteArray huge = R"({"id":1,"method":"ping","params":{"pad":")";
    huge += QByteArray(20 * 1024 * 1024, 'a');
    huge += R"("}})";
    QElapsedTimer clock;
    clock.start();
    client.send(huge);
    client.send(R"({"id":2,"method":"ping"})");
    // The next line must be the reply to id 2; a reply to id 1 would come first and fail the
    // comparison.
    EXPECT_EQ(client.nextLine(10000), QByteArray(R"({"id":2,"jsonrpc":"2.0","result":{}})"
                                                 "\n"));
    // Searching the collected bytes from the start again with each piece would make the time grow
    // with the square of the length.
    EXPECT_LT(clock.elapsed(), 5000);
    // At most the bound's worth of the line was ever held (8 MiB), never the 20 MB. Under
    // AddressSanitizer freed blocks wait in its quarantine instead of being reused, so the
    // peak says nothing there; the normal build checks it.
#ifndef __SANITIZE_ADDRESS__
    const qint64 growth = peakKiB(client.processId()) - before;
    // 16 MiB leaves twice the bound for buffers and copies, yet lies below the 20 MiB that holding
    // the whole line would take.
    EXPECT_LT(growth, 16 * 1024) << growth << " KiB";
#endif

    // A line just within the bound is still read.
    QByteArray within = R"({"id":3,"method":"ping","params":{"pad":")";
    // The 3 is the length of the closing quote and two braces. The opening part has 41 bytes, so
    // 41 + (maxLine - 44) + 3 comes to exactly maxLine; the line feed is not counted.
    within += QByteArray(HandoffMCPServer::maxLine - within.size() - 3, 'a');
    within += R"("}})";
    ASSERT_EQ(within.size(), HandoffMCPServer::maxLine);
    client.send(within);
    EXPECT_EQ(client.nextLine(10000), QByteArray(R"({"id":3,"jsonrpc":"2.0","result":{}})"
                                                 "\n"));
    EXPECT_EQ(client.closeAndWait(), 0);
}

// Runs the server with standard input replaced as `setUp` does it in the child.
struct BareServer
{
    // The function runs in the child between fork and exec, after QProcess has set up the standard
    // streams, so its change to standard input is the last. It should make only calls that are
    // allowed there, such as close and dup2.
    explicit BareServer(std::function<void()> setUp)
    {
        process.setProgram(testenv::ombrixBinary());
        process.setArguments({"--handoff-mcp"});
        process.setChildProcessModifier(std::move(setUp));
        process.start();
    }
    // A test that stops at a failed assertion still leaves no server running.
    ~BareServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // True only for a normal exit with this status within the time. A crash counts as a failure
    // whatever its exit code, and a server still running when the time is up does too.
    bool endsWith(int status, int timeoutMs = 5000)
    {
        return testenv::waitFor([&] { return process.state() == QProcess::NotRunning; },
                                timeoutMs) &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == status;
    }
    QProcess process;
};

TEST(HandoffMCPServerInput, StartedWithStandardInputClosedItEndsAtOnce)
{
    // Descriptor 0 is then not at its end but not open at all, so reading it fails instead of
    // reporting the end of input.
    BareServer server([] { ::close(STDIN_FILENO); });
    ASSERT_TRUE(server.process.waitForStarted(5000));
    EXPECT_TRUE(server.endsWith(0));
    EXPECT_EQ(server.process.readAllStandardOutput(), QByteArray());
}

// An agent running on Node gives its children sockets for their standard streams.
TEST(HandoffMCPServerInput, ASocketAsStandardInputIsServed)
{
    int pair[2];
    // Close-on-exec keeps the server from inheriting this test's end of the pair, which would hold
    // the connection open after the test shuts it down. The copy that dup2 makes does not carry
    // the flag, so standard input survives the exec.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int theirs = pair[1];
    BareServer server([theirs] { ::dup2(theirs, STDIN_FILENO); });
    // Once the program has started it has its own copy of the descriptor, and the one here can be
    // closed.
    ASSERT_TRUE(server.process.waitForStarted(5000));
    ::close(pair[1]);
    const QByteArray ping = R"({"id":7,"method":"ping"})"
                            "\n";
    ASSERT_EQ(::write(pair[0], ping.constData(), size_t(ping.size())), ping.size());
    QByteArray out;
    EXPECT_TRUE(testenv::waitFor([&] {
        // Collected over several rounds, since the reply may arrive in pieces.
        out += server.process.readAllStandardOutput();
        return out.contains('\n');
    }));
    EXPECT_EQ(out, QByteArray(R"({"id":7,"jsonrpc":"2.0","result":{}})"
                              "\n"));
    ::shutdown(pair[0], SHUT_WR);
    // Shutting down the writing side is the end of input for the server, which then leaves as it
    // does with a closed pipe.
    EXPECT_TRUE(server.endsWith(0));
    ::close(pair[0]);
}

TEST(HandoffMCPServerOptions, ReadsTheTestAnswerAndTheWait)
{
    using Options = HandoffMCPServer::Options;
    EXPECT_EQ(HandoffMCPServer::options({"--test-approve", "deny"}, std::nullopt),
              (Options{QString("deny"), 60}));
    // The option has no value after it, so there is no test answer, and the unknown "x" is passed
    // over.
    EXPECT_EQ(HandoffMCPServer::options({"x", "--test-approve"}, QString("5")),
              (Options{std::nullopt, 5}));

    // Plain decimals with an optional sign are taken, even negative ones. Everything else falls
    // back to 60, including forms that number parsers often accept: exponents, hexadecimal, "inf",
    // surrounding blanks and digits outside ASCII.
    const struct
    {
        const char* value;
        double seconds;
    } waits[] = {
        {"5", 5},    {"1.5", 1.5}, {".5", 0.5}, {"5.", 5},   {"0", 0},    {"-2", -2},
        {"+3", 3},   {" 5", 60},   {"5 ", 60},  {"5s", 60},  {"1e3", 60}, {"0x10", 60},
        {"inf", 60}, {"nan", 60},  {"", 60},    {"1,5", 60}, {"٥", 60},
    };
    for (const auto& w : waits)
        EXPECT_EQ(HandoffMCPServer::waitSeconds(QString::fromUtf8(w.value)), w.seconds) << w.value;
    EXPECT_EQ(HandoffMCPServer::waitSeconds(std::nullopt), 60);
    // 400 nines have the right form but exceed the largest double, about 1.8e308, so they fall
    // back too instead of becoming an endless wait.
    EXPECT_EQ(HandoffMCPServer::waitSeconds(QString(400, u'9')), 60); // beyond a double
}

} // namespace
