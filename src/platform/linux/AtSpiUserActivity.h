#pragma once
// The user's activity read from the accessibility bus: every application that exposes
// accessibility reports its caret moves and focus changes there. Only those applications are
// seen; the rest stay silent, as their keys do in a Wayland session. A connection of its own,
// found through the session bus's org.a11y.Bus, opened at start.
#include "platform/UserActivity.h"
#include "platform/linux/BusHooks.h"

#include <QObject>
#include <QString>

class QDBusMessage;

class AtSpiUserActivity : public QObject, public UserActivity
{
    Q_OBJECT
public:
    explicit AtSpiUserActivity(QObject* parent = nullptr);
    ~AtSpiUserActivity() override;

    void start(std::function<void()> handler) override;
    void ownCaretMovesFor(int ms) override;
    // The accessibility bus was reached and the events asked for.
    bool listening() const { return m_listening; }

private Q_SLOTS:
    void onCaretMoved(const QDBusMessage& message);
    void onStateChanged(const QDBusMessage& message);

private:
    QString m_connectionName;
    BusHooks m_hooks; // on the connection named m_connectionName
    std::function<void()> m_handler;
    bool m_listening = false;
    double m_ownUntil = 0;
};
