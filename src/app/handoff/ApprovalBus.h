#pragma once
// The approval signals on the session bus, for the two ends of the bridge: listening to one
// member of the approval interface, sending one addressed to a single connection, and the bus
// daemon's word on who owns a name and which process a connection belongs to.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

class ApprovalBus : public QObject
{
    Q_OBJECT
public:
    struct Signal
    {
        QString sender;                  // the unique name of the sending connection
        std::optional<QVariantMap> info; // none when the signal carries no a{sv}
    };

    // Listens to `member` of the approval interface from any sender; onSignal decides.
    ApprovalBus(QDBusConnection bus, const QString& member, QObject* parent = nullptr);

    std::function<void(const Signal&)> onSignal;

    bool isConnected() const { return m_bus.isConnected(); }
    // The unique name owning a well-known name, empty when nobody does.
    QString nameOwner(const QString& name) const;
    // The executable the process of a connection runs, empty when that cannot be told.
    QString executableOf(const QString& connection) const;
    // Sends `member` with the payload to that one connection only.
    bool send(const QString& destination, const QString& member, const QVariantMap& info);

private Q_SLOTS:
    void received(const QDBusMessage& message);

private:
    QDBusConnection m_bus;
};
