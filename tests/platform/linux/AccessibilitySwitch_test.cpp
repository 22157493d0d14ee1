// services: dbus
// The session's accessibility switch against a slow accessibility service: a desktop under
// load that answers later than an application call may take is still heard, and one that
// never answers costs at most the switch's own time-out.
#include "platform/linux/AtSpiAccessibility.h"

#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

// The accessibility service's switch, answering each Set after `delayMs` (never when it is
// negative). It runs on a thread of its own, as another process would, so that it answers
// while the caller blocks; a virtual object, since the bus layer answers the properties
// interface of a plain exported object itself.
class SlowSwitch : public QDBusVirtualObject
{
public:
    explicit SlowSwitch(int delayMs)
        : delayMs(delayMs)
    {}
    int delayMs;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != u"Set")
            return false;
        if (delayMs >= 0)
            QTimer::singleShot(
                delayMs, this,
                [bus = connection, reply = message.createReply()]() mutable { bus.send(reply); });
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

struct AccessibilitySwitch : ::testing::Test
{
    QThread thread;
    std::unique_ptr<SlowSwitch> service;
    const QString connectionName = QStringLiteral("slow-a11y");
    const QString busName = QStringLiteral("org.a11y.Bus");

    void SetUp() override { OMBRIX_REQUIRE_SERVICE("dbus"); }
    void TearDown() override
    {
        QDBusConnection bus(connectionName);
        if (bus.isConnected())
            bus.unregisterService(busName);
        QDBusConnection::disconnectFromBus(connectionName);
        thread.quit();
        thread.wait();
        service.reset();
    }
    void publish(int delayMs)
    {
        service = std::make_unique<SlowSwitch>(delayMs);
        service->moveToThread(&thread);
        thread.start();
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), service.get()));
        ASSERT_TRUE(bus.registerService(busName));
    }
};

TEST_F(AccessibilitySwitch, ALateAnswerOfTheServiceStillCounts)
{
    // Four times an application call's limit, well within the switch's own.
    publish(4 * Accessibility::callTimeoutMs);
    AtSpiAccessibility a11y;
    EXPECT_TRUE(a11y.enable(QDeadlineTimer(QDeadlineTimer::Forever)));
}

TEST_F(AccessibilitySwitch, AServiceThatNeverAnswersCostsAtMostTheSwitchTimeOut)
{
    publish(-1);
    AtSpiAccessibility a11y;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(a11y.enable(QDeadlineTimer(QDeadlineTimer::Forever)));
    EXPECT_GE(clock.elapsed(), Accessibility::switchTimeoutMs - 100);
    EXPECT_LT(clock.elapsed(), Accessibility::switchTimeoutMs + 5000);
}

} // namespace
