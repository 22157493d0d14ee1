/*
 * Keeps one question and everything tied to it in step: a bus signal that parses and comes from
 * the expected executable replaces the pending question, records its sender and starts the expiry
 * timer. Answering, expiry and replacement all end in clear(), which resets question, sender and
 * timer together.
 */
#include "app/handoff/HandoffApprovals.h"

#include "app/handoff/ApprovalBus.h"
#include "app/handoff/Executable.h"
#include "core/common/Log.h"

using namespace HandoffApproval;

HandoffApprovals::HandoffApprovals(QString requester, int expiryMs, QObject* parent)
    : QObject(parent)
    , m_requester(requester.isEmpty() ? Executable::own() : std::move(requester))
    , m_expiryMs(expiryMs)
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &HandoffApprovals::clear);
}

HandoffApprovals::~HandoffApprovals() = default;

void HandoffApprovals::start()
{
    if (m_bus)
        return;
    m_bus = std::make_unique<ApprovalBus>(QDBusConnection::sessionBus(), requestMember);
    m_bus->onSignal = [this](const ApprovalBus::Signal& signal) {
        requestHeard(signal.sender, signal.info ? &*signal.info : nullptr);
    };
}

void HandoffApprovals::requestHeard(const QString& sender, const QVariantMap* info)
{
    const auto request = parseRequest(info);
    if (!request)
        return;
    // Any process on the bus can send this signal; only our own approval server may ask.
    const QString executable = m_bus->executableOf(sender);
    // The empty test is needed beside the comparison: m_requester is itself empty when this
    // program's own path could not be read, and two empty paths would match.
    if (executable.isEmpty() || executable != m_requester) {
        qCInfo(logHandoff) << "다른 프로그램의 확인 요청은 무시합니다";
        return;
    }
    // A question still waiting is displaced and its sender gets no answer.
    clear();
    m_pending = Pending{request->first, request->second,
                        QDateTime::currentDateTimeUtc().addMSecs(m_expiryMs)};
    m_asker = sender;
    m_expiry.start(m_expiryMs);
    qCInfo(logHandoff) << "확인 요청 받음";
    Q_EMIT pendingChanged();
    if (onRequest)
        onRequest(*m_pending);
}

bool HandoffApprovals::answer(Answer answer)
{
    if (!m_pending)
        return false;
    // Must come before clear(), which empties the id and the connection used here.
    m_bus->send(m_asker, answerMember, answerInfo(m_pending->id, answer));
    qCInfo(logHandoff).noquote() << QStringLiteral("확인 답: %1").arg(toRaw(answer));
    clear();
    return true;
}

void HandoffApprovals::clear()
{
    const bool was = m_pending.has_value();
    m_pending.reset();
    m_asker.clear();
    m_expiry.stop();
    if (was)
        Q_EMIT pendingChanged();
}
