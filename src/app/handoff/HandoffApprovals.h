#pragma once
// The application's end of the approval bridge: hears the approval server's requests on the
// session bus, keeps the one question waiting for the user (60 s at most) for the prompt and
// the menu, and sends the user's answer back to the server that asked. GUI thread.
//
// A request counts only from a process that runs this program's own executable (the bus
// daemon tells whose connection it is); the answer goes to that one connection.
#include "core/handoff/HandoffApproval.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ApprovalBus;

class HandoffApprovals : public QObject
{
    Q_OBJECT
public:
    struct Pending
    {
        QString id;         // made by the server; the answer carries it
        QString summary;    // the one line of the tool call; may be empty
        QDateTime deadline; // arrival plus the expiry
        bool operator==(const Pending&) const = default;
    };

    static constexpr int expirySeconds = 60;

    // requester: the executable a requesting process must run (this program's own when
    // empty); expiryMs: how long a question waits for the user.
    explicit HandoffApprovals(QString requester = {}, int expiryMs = expirySeconds * 1000,
                              QObject* parent = nullptr);
    ~HandoffApprovals() override;

    // Starts listening on the session bus; once.
    void start();

    // Called with each new question.
    std::function<void(const Pending&)> onRequest;

    const std::optional<Pending>& pending() const { return m_pending; }

    // Sends the answer to the pending question and drops it; false, sending nothing, when no
    // question is pending.
    bool answer(HandoffApproval::Answer answer);
    // Drops the pending question without an answer.
    void clear();

Q_SIGNALS:
    // The pending question came, or went (answered, dropped or expired).
    void pendingChanged();

private:
    void requestHeard(const QString& sender, const QVariantMap* info);

    QString m_requester;
    int m_expiryMs;
    std::unique_ptr<ApprovalBus> m_bus;
    std::optional<Pending> m_pending;
    QString m_asker; // the connection that asked the pending question
    QTimer m_expiry;
};
