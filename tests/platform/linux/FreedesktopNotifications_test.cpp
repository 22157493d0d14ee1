// services: dbus
// Notifications through the test's notification server: handles stand for the server's ids,
// which arrive later; a close asked for before the id came still reaches the server, a
// replacement keeps the id, and signals about other programs' notifications are not ours.
#include "platform/linux/FreedesktopNotifications.h"

#include "NotificationServerPeer.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <gtest/gtest.h>

namespace {

// The fixture joins a notification server peer to the class under test and records its two
// signals, actionInvoked and closed, in lists. A test calls show or close on notes, then compares
// what the server was sent with what those lists hold. show returns its handle at once while the
// D-Bus call is still under way, so a test has to run the event loop with waitFor before it looks
// at either side. The last test does without the fixture, since it needs a bus where no
// notification server runs.
class FreedesktopNotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("dbus");
        // missing gives the reason the peer cannot run here, if there is one. A skip in SetUp also
        // keeps the test body from running.
        if (const auto why = NotificationServerPeer::missing())
            GTEST_SKIP() << why->toStdString();
        ASSERT_TRUE(server.start());
        QObject::connect(&notes, &DesktopNotifications::actionInvoked,
                         [this](DesktopNotifications::Handle handle, const QString& key) {
                             invoked.append({handle, key});
                         });
        QObject::connect(&notes, &DesktopNotifications::closed,
                         [this](DesktopNotifications::Handle handle) { closed.append(handle); });
    }

    NotificationServerPeer server;
    // Declared after server, so it is destroyed before the server object is.
    FreedesktopNotifications notes{QStringLiteral("Parlora"), QStringLiteral("ombrix")};
    QList<std::pair<DesktopNotifications::Handle, QString>> invoked;
    QList<DesktopNotifications::Handle> closed;
};

TEST_F(FreedesktopNotificationsTest, ShowsReplacesAndReportsTheUsersAnswer)
{
    const auto first = notes.show({.summary = QStringLiteral("Parlora"),
                                   .body = QStringLiteral("Listening"),
                                   .actions = {{QStringLiteral("allow"), QStringLiteral("Allow")}},
                                   .timeoutMs = 2500,
                                   .critical = true});
    ASSERT_TRUE(testenv::waitFor([&] { return server.notified().size() == 1; }));
    const NotificationServerPeer::Notify shown = server.notified()[0];
    EXPECT_EQ(shown.appName, QStringLiteral("Parlora"));
    EXPECT_EQ(shown.icon, QStringLiteral("ombrix"));
    EXPECT_EQ(shown.body, QStringLiteral("Listening"));
    // Actions travel as one flat list, key then label, so a single action makes two strings.
    EXPECT_EQ(shown.actions, (QStringList{"allow", "Allow"}));
    // critical = true arrives as urgency 2; the replacement below leaves it out and arrives as 1.
    EXPECT_EQ(shown.urgency, 2);
    EXPECT_EQ(shown.timeoutMs, 2500);
    // Zero is the protocol's way to say that nothing is replaced.
    EXPECT_EQ(shown.replaces, 0u);

    // Replaced once the server numbered it: the same id, the old handle reported gone.
    ASSERT_TRUE(testenv::waitFor([&] { return notes.serverId(first) == shown.id; }));
    const auto second =
        notes.show({.summary = QStringLiteral("Parlora"),
                    .body = QStringLiteral("Done"),
                    .actions = {{QStringLiteral("allow"), QStringLiteral("Allow")}}},
                   first);
    ASSERT_TRUE(testenv::waitFor([&] { return server.notified().size() == 2; }));
    EXPECT_EQ(server.notified()[1].replaces, shown.id);
    EXPECT_EQ(server.notified()[1].urgency, 1);
    // The server has closed nothing yet: this one entry comes from the replacement alone.
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0], first);

    ASSERT_TRUE(server.invoke(shown.id, QStringLiteral("allow")));
    // The user's answer also ends the notification, so closed grows from one entry to two. Waiting
    // for that second entry means the action has had its chance to arrive too.
    ASSERT_TRUE(testenv::waitFor([&] { return closed.size() == 2; }));
    ASSERT_EQ(invoked.size(), 1);
    // The server knows one id for both handles, and the answer has to be reported under the newer
    // one.
    EXPECT_EQ(invoked[0].first, second);
    EXPECT_EQ(invoked[0].second, QStringLiteral("allow"));
    EXPECT_EQ(closed[1], second);
}

TEST_F(FreedesktopNotificationsTest, ACloseBeforeTheIdCameStillReachesTheServer)
{
    const auto handle =
        notes.show({.summary = QStringLiteral("Parlora"), .body = QStringLiteral("x")});
    notes.close(handle); // Notify's answer is still on its way
    ASSERT_TRUE(testenv::waitFor([&] { return server.closeCalls().size() == 1; }));
    ASSERT_EQ(server.notified().size(), 1);
    // The close can only carry this id if it was held back until Notify's answer brought it.
    EXPECT_EQ(server.closeCalls()[0], server.notified()[0].id);
    EXPECT_TRUE(server.onScreen().isEmpty());
    // Wait for the report, so that the next close meets a finished handle and not one still
    // closing.
    ASSERT_TRUE(testenv::waitFor([&] { return closed.size() == 1; }));
    // Closing again, or a handle never made, sends nothing.
    notes.close(handle);
    notes.close(999);
    // That nothing was sent cannot be waited for, so a stray call gets 200 ms to show up before
    // the count is checked.
    testenv::pumpFor(200);
    EXPECT_EQ(server.closeCalls().size(), 1);
}

TEST_F(FreedesktopNotificationsTest, AnotherProgramsNotificationIsNotOurs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The order and types are those of Notify's signature: name, replaced id, icon, summary, body,
    // actions, hints, timeout. Hence 0u and qint32; -1 leaves the timeout to the server.
    call << QStringLiteral("other") << 0u << QString() << QStringLiteral("Mail") << QString()
         << QStringList{QStringLiteral("allow"), QStringLiteral("Read")} << QVariantMap()
         << qint32(-1);
    const QDBusReply<uint> other = QDBusConnection::sessionBus().call(call);
    ASSERT_TRUE(other.isValid());
    // The key is the same "allow" our own notifications use, so only the id can tell the two
    // apart.
    ASSERT_TRUE(server.invoke(other.value(), QStringLiteral("allow")));
    testenv::pumpFor(300);
    EXPECT_EQ(invoked.size(), 0);
    EXPECT_EQ(closed.size(), 0);
}

// Without a notification server the message is simply gone: reported closed, nothing waits.
TEST(FreedesktopNotificationsNoServer, ANotificationNobodyShowsIsReportedClosed)
{
    OMBRIX_REQUIRE_SERVICE("dbus");
    // With a server on the bus the message would be shown and not reported closed, so the test
    // would mean nothing.
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "a notification server runs on this bus";
    FreedesktopNotifications notes{QStringLiteral("Parlora"), QStringLiteral("ombrix")};
    QList<DesktopNotifications::Handle> closed;
    QObject::connect(&notes, &DesktopNotifications::closed,
                     [&](DesktopNotifications::Handle handle) { closed.append(handle); });
    const auto handle =
        notes.show({.summary = QStringLiteral("Parlora"), .body = QStringLiteral("x")});
    ASSERT_TRUE(testenv::waitFor([&] { return !closed.isEmpty(); }, 10000));
    // The whole list is compared: one report, for this handle, and no second one.
    EXPECT_EQ(closed, QList<DesktopNotifications::Handle>{handle});
    notes.close(handle); // nothing left to close
}

} // namespace
