#include "app/handoff/HandoffMCPServer.h"

#include "app/handoff/ApprovalBus.h"

#include "core/common/Log.h"
#include "core/handoff/HandoffApprovalRpc.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

using namespace HandoffApproval;

namespace {

// Standard error belongs to the agent's terminal: every message of this process, Qt's own
// included, goes to the system log.
void logToSystem(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const int priority = type == QtDebugMsg     ? LOG_DEBUG
                         : type == QtInfoMsg    ? LOG_INFO
                         : type == QtWarningMsg ? LOG_WARNING
                                                : LOG_ERR;
    const QByteArray text = (QLatin1String(context.category ? context.category : "default") +
                             QStringLiteral(": ") + message)
                                .toUtf8();
    ::syslog(priority, "%s", text.constData());
}

} // namespace

HandoffMCPServer::Options HandoffMCPServer::options(const QStringList& arguments,
                                                    const std::optional<QString>& timeout)
{
    Options options;
    const qsizetype flag = arguments.indexOf(QStringLiteral("--test-approve"));
    if (flag >= 0 && flag + 1 < arguments.size())
        options.testAnswer = arguments.at(flag + 1);
    options.timeout = waitSeconds(timeout);
    return options;
}

double HandoffMCPServer::waitSeconds(const std::optional<QString>& value)
{
    constexpr double fallback = 60;
    // Digits with an optional sign and decimal point: no blanks, units, exponents, hex,
    // infinities or NaN.
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!value || !plain.match(*value).hasMatch())
        return fallback;
    bool ok = false;
    const double seconds = value->toDouble(&ok);
    return ok && std::isfinite(seconds) ? seconds : fallback;
}

int HandoffMCPServer::run(int& argc, char** argv, const QStringList& arguments)
{
    // Without a standard input the application object's own descriptors would take number 0,
    // and the server would watch one of them for ever. (A socket is input too: an agent on
    // Node hands its children sockets.)
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1)
        return 0;
    ::openlog("ombrix", LOG_PID, LOG_USER);
    qInstallMessageHandler(logToSystem);
    // A reader gone away must not end the process in the middle of a decision.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QByteArray timeout = qgetenv("QV_HANDOFF_APPROVE_TIMEOUT");
    const std::optional<QString> timeoutText =
        qEnvironmentVariableIsSet("QV_HANDOFF_APPROVE_TIMEOUT")
            ? std::optional(QString::fromLocal8Bit(timeout))
            : std::nullopt;
    HandoffMCPServer server(options(arguments, timeoutText), STDIN_FILENO, STDOUT_FILENO);
    QObject::connect(&server, &HandoffMCPServer::finished, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

HandoffMCPServer::HandoffMCPServer(Options options, int inFd, int outFd, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    // Listening before anything is asked, so no answer can come before someone hears it.
    , m_bus(std::make_unique<ApprovalBus>(QDBusConnection::sessionBus(), answerMember))
    , m_inFd(inFd)
    , m_outFd(outFd)
    , m_input(inFd, QSocketNotifier::Read)
{
    m_bus->onSignal = [this](const ApprovalBus::Signal& signal) {
        answerHeard(signal.sender, signal.info ? &*signal.info : nullptr);
    };
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] { settle(std::nullopt); });
    connect(&m_input, &QSocketNotifier::activated, this, &HandoffMCPServer::readInput);
}

HandoffMCPServer::~HandoffMCPServer() = default;

void HandoffMCPServer::readInput()
{
    char chunk[65536];
    const ssize_t n = ::read(m_inFd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // End of input (a read error ends it too): what is left without a line feed is
        // dropped once the lines before it are answered.
        m_endOfInput = true;
        m_input.setEnabled(false);
    } else {
        take(chunk, n);
    }
    handleLines();
}

// Keeps what arrived, except the rest of a line that is being dropped.
void HandoffMCPServer::take(const char* bytes, qsizetype size)
{
    if (m_dropping) {
        const auto* end = static_cast<const char*>(std::memchr(bytes, '\n', size_t(size)));
        if (!end)
            return;
        m_dropping = false;
        size -= end + 1 - bytes;
        bytes = end + 1;
    }
    m_buffer.append(bytes, size);
}

void HandoffMCPServer::handleLines()
{
    while (!m_call) {
        // Only what came since the last look: a long line is not searched again from its
        // start on every read.
        const qsizetype end = m_buffer.indexOf('\n', m_scanned);
        if (end < 0) {
            m_scanned = m_buffer.size();
            if (m_buffer.size() > maxLine) {
                qCInfo(logHandoff) << "너무 긴 줄을 읽지 않고 버립니다";
                m_buffer = QByteArray();
                m_scanned = 0;
                m_dropping = !m_endOfInput;
            }
            break;
        }
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        m_scanned = 0;
        if (m_buffer.isEmpty())
            m_buffer = QByteArray(); // a long line's room goes with it
        if (line.size() > maxLine) {
            qCInfo(logHandoff) << "너무 긴 줄을 읽지 않고 버립니다";
            continue;
        }
        handle(line);
    }
    // While a question waits nothing more is read, so what waits here stays bounded.
    if (!m_endOfInput)
        m_input.setEnabled(!m_call);
    if (!m_call && m_endOfInput)
        Q_EMIT finished();
}

void HandoffMCPServer::handle(const QByteArray& line)
{
    const std::optional<Request> request = parse(line);
    if (!request)
        return;
    const auto call = approveCall(*request);
    if (!call || !request->id) {
        // An approval call without an id falls through here and gets no reply either.
        if (const std::optional<QByteArray> reply = response(*request))
            write(*reply);
        return;
    }

    m_call = Call{*request->id, call->first, call->second};
    if (m_options.testAnswer) {
        settle(*m_options.testAnswer == u"allow" ? Answer::allow : Answer::deny);
        return;
    }
    if (m_allowAll) {
        settle(Answer::allow);
        return;
    }
    ask(summary(call->first, call->second));
}

void HandoffMCPServer::ask(const QString& summary)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Only the application itself is asked, and only it may answer.
    const QString owner = m_bus->nameOwner(applicationName);
    m_question = Question{id, owner};
    if (owner.isEmpty())
        qCInfo(logHandoff) << "확인할 앱이 실행 중이지 않습니다";
    else
        m_bus->send(owner, requestMember, requestInfo(id, summary));
    m_wait.start(int(std::clamp(m_options.timeout * 1000, 0.0, double(INT_MAX))));
}

void HandoffMCPServer::answerHeard(const QString& sender, const QVariantMap* info)
{
    if (!m_question || m_question->owner.isEmpty() || sender != m_question->owner)
        return;
    if (const std::optional<Answer> answer = parseAnswer(info, m_question->id))
        settle(answer);
}

// The decision for the call in hand, from the user's answer, the fixed test answer, or none
// when the question went unanswered.
void HandoffMCPServer::settle(std::optional<Answer> answer)
{
    m_wait.stop();
    const bool asked = m_question.has_value();
    m_question.reset();
    const Call call = *m_call;
    m_call.reset();

    Decision decision = Decision::deny;
    QString refusal = asked ? timeoutMessage : denyMessage;
    if (answer == Answer::allow || answer == Answer::allowAll) {
        decision = Decision::allow;
        refusal.clear();
        // A fixed test answer never turns this on.
        if (answer == Answer::allowAll)
            m_allowAll = true;
    } else if (answer == Answer::deny) {
        refusal = denyMessage;
    }
    qCInfo(logHandoff).noquote()
        << QStringLiteral("확인 요청: %1 → %2").arg(call.toolName, toRaw(decision));
    write(decisionResponse(call.id, decision, call.input, refusal));
    // The lines that came while the question waited are next; this may run within the
    // signal's delivery, so they wait for the event loop.
    if (asked)
        QMetaObject::invokeMethod(this, &HandoffMCPServer::handleLines, Qt::QueuedConnection);
}

void HandoffMCPServer::write(const QByteArray& reply)
{
    const char* p = reply.constData();
    qsizetype left = reply.size();
    while (left > 0) {
        const ssize_t n = ::write(m_outFd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the agent stopped reading: nobody is left to tell
        p += n;
        left -= n;
    }
}
