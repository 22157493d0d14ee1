// services: dbus
// Where the session cannot show the pill (GNOME on Wayland), its messages and the coding
// agent's question reach the desktop's notification server, the test's peer of it: no pill is
// shown, notices and failures become notifications, and the question's "Allow" and "Deny"
// buttons answer it as the tray's items do. In every other session nothing goes there.
#include "app/shell/AppDelegate.h"
#include "app/shell/StringsBundle.h"
#include "core/handoff/HandoffApprovalRpc.h"
#include "core/overlay/OverlayMessage.h"
#include "core/settings/Settings.h"
#include "platform/linux/FreedesktopNotifications.h"

#include "DelegateRig.h"
#include "McpClient.h"
#include "NotificationServerPeer.h"
#include "TestFiles.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace HandoffApproval;

namespace {

class DelegateNotificationsTest : public DelegateRig
{
protected:
    void SetUp() override
    {
        DelegateRig::SetUp();
        OMBRIX_REQUIRE_SERVICE("dbus");
        if (const auto why = NotificationServerPeer::missing())
            GTEST_SKIP() << why->toStdString();
        ASSERT_TRUE(server.start());
        notifications = &desktop;
    }

    // The agent's tool calls, asked one after the other through the approval server.
    void agentCalls(const QStringList& commands)
    {
        // The application owns its bus name, as the single-instance guard makes it.
        ASSERT_TRUE(QDBusConnection::sessionBus().registerService(applicationName));
        approvalServer = QFileInfo(testenv::ombrixBinary()).canonicalFilePath();
        agent.config.executable = testenv::ombrixBinary();
        agent.config.environment["DBUS_SESSION_BUS_ADDRESS"] =
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        agent.config.environment["FAKE_AGENT_REPLIES"] = agent.path("replies.jsonl");
        QJsonArray calls;
        for (const QString& command : commands)
            calls.append(
                QJsonObject{{"tool", "Bash"}, {"input", QJsonObject{{"command", command}}}});
        agent.config.environment["FAKE_AGENT_CALLS"] =
            QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact));
    }
    void TearDown() override { QDBusConnection::sessionBus().unregisterService(applicationName); }

    // The approval server's replies the agent got: initialize's first.
    QList<QByteArray> replies() const
    {
        QList<QByteArray> lines = testenv::readFile(agent.path("replies.jsonl")).split('\n');
        lines.removeAll(QByteArray());
        lines.removeAll(QByteArray("<missing>"));
        return lines;
    }
    // The approval server is the application's binary, started by the fake agent: its start
    // alone can take seconds on a loaded machine.
    bool waitForReplies(qsizetype n, int ms = 30000)
    {
        return testenv::waitFor([&] { return replies().size() >= n; }, ms);
    }
    static QByteArray allowed(int id, const QString& command)
    {
        return decisionResponse(QByteArray::number(id), Decision::allow, {{"command", command}}, {})
            .chopped(1);
    }
    static QByteArray denied(int id)
    {
        return decisionResponse(QByteArray::number(id), Decision::deny, {}, denyMessage).chopped(1);
    }

    // The question's notification for that command, once on screen.
    std::optional<NotificationServerPeer::Notify> waitForQuestion(const QString& command)
    {
        const QString body = localized("handoff.askPrompt", command).toHtmlEscaped();
        std::optional<NotificationServerPeer::Notify> found;
        testenv::waitFor(
            [&] {
                for (const auto& n : server.onScreen())
                    if (n.body == body && !n.actions.isEmpty())
                        found = n;
                return found.has_value();
            },
            30000);
        return found;
    }
    bool waitForNotice(const QString& text)
    {
        return testenv::waitFor([&] {
            for (const auto& n : server.notified())
                if (n.body == text.toHtmlEscaped() && n.actions.isEmpty())
                    return true;
            return false;
        });
    }

    QAction* menuItem(AppDelegate& d, const char* key)
    {
        d.statusMenu()->rebuild();
        for (QAction* action : d.statusMenu()->actions())
            if (action->text() == localized(key))
                return action;
        return nullptr;
    }

    NotificationServerPeer server;
    FreedesktopNotifications desktop{QStringLiteral("Parlora"), QStringLiteral("ombrix")};
};

TEST_F(DelegateNotificationsTest, ThePillsMessagesGoToNotificationsOnlyInAGnomeWaylandSession)
{
    using K = DesktopSession::Kind;
    // A hand-off answer may hold anything; the server reads the body as markup.
    const QString reply = QStringLiteral("<b>3</b> tests & 1 <a href='x'>link</a>");
    for (const K kind : {K::x11, K::kwinWayland, K::otherWayland, K::gnomeWayland}) {
        SCOPED_TRACE(int(kind));
        const bool pillless = kind == K::gnomeWayland;
        session.kind = kind;
        overlay.calls.clear();
        permissions.microphone = true;
        const qsizetype before = server.notified().size();
        auto d = make();
        // A failure, then a notice: on the pill, or as notifications, the second in place of
        // the first as on the pill.
        permissions.microphone = false;
        d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
        ASSERT_TRUE(waitForStatus(*d, Kind::error));
        const QString failure = d->flow().status().text;
        d->showHandoffResult(reply, true);
        if (!pillless) {
            testenv::pumpFor(200);
            EXPECT_EQ(server.notified().size(), before);
            EXPECT_TRUE(overlay.calls.contains(QStringLiteral("error:") + failure));
            EXPECT_EQ(overlay.calls.filter(QStringLiteral("notice:")).size(), 1);
        } else {
            ASSERT_TRUE(testenv::waitFor([&] { return server.notified().size() == before + 2; }));
            EXPECT_EQ(overlay.calls, QStringList());
            const NotificationServerPeer::Notify error = server.notified()[before];
            const NotificationServerPeer::Notify notice = server.notified()[before + 1];
            EXPECT_EQ(error.summary, QStringLiteral("Parlora"));
            EXPECT_EQ(error.body, failure.toHtmlEscaped());
            EXPECT_EQ(error.timeoutMs, int(OverlayMessage::duration(failure) * 1000));
            EXPECT_EQ(error.desktopEntry, QStringLiteral("ombrix"));
            EXPECT_TRUE(error.transient);
            EXPECT_EQ(error.urgency, 1);
            EXPECT_EQ(notice.body.toStdString(),
                      "&lt;b&gt;3&lt;/b&gt; tests &amp; 1 &lt;a href='x'&gt;link&lt;/a&gt;");
            // Replaced in place, or closed once its id came: one message on screen.
            EXPECT_TRUE(testenv::waitFor([&] {
                const auto up = server.onScreen();
                return up.size() == 1 && up[0].body == notice.body;
            }));
        }

        // A recording: the pill only where it can be shown; the tray and the announcement
        // carry it everywhere.
        permissions.microphone = true;
        d->flow().handle(Action::start(holdBinding(), SessionKind::dictation));
        ASSERT_TRUE(waitForStatus(*d, Kind::recording));
        EXPECT_TRUE(announcer.posted.contains(localized("ax.recording")));
        EXPECT_EQ(overlay.calls.contains(QStringLiteral("show")), !pillless);
        EXPECT_EQ(server.notified().size(), pillless ? before + 2 : before);
    }
}

TEST_F(DelegateNotificationsTest, TheQuestionsButtonsAnswerItAndAStaleOneDoesNothing)
{
    session.kind = DesktopSession::Kind::gnomeWayland;
    agentCalls({"ls /tmp", "rm -r build", "make", "npm test"});
    auto d = make();
    d->handOff(QStringLiteral("빌드 정리해 줘"), std::nullopt);

    // The question with its two buttons, urgent; announced, and never on a pill.
    const auto first = waitForQuestion(QStringLiteral("ls /tmp"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->actions, (QStringList{"allow", localized("menu.handoffAllow"), "deny",
                                           localized("menu.handoffDeny")}));
    EXPECT_EQ(first->urgency, 2);
    EXPECT_FALSE(first->transient);
    EXPECT_TRUE(announcer.posted.contains(localized("handoff.askPrompt", "ls /tmp")));
    EXPECT_EQ(overlay.calls, QStringList());
    ASSERT_TRUE(server.invoke(first->id, QStringLiteral("allow")));
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(replies()[1], allowed(1, "ls /tmp"));
    EXPECT_TRUE(waitForNotice(localized("handoff.allowed")));

    const auto second = waitForQuestion(QStringLiteral("rm -r build"));
    ASSERT_TRUE(second);
    // The first question's button, pressed again late, answers nothing.
    ASSERT_TRUE(server.invoke(first->id, QStringLiteral("allow")));
    testenv::pumpFor(300);
    EXPECT_EQ(replies().size(), 2);
    ASSERT_TRUE(server.invoke(second->id, QStringLiteral("deny")));
    ASSERT_TRUE(waitForReplies(3));
    EXPECT_EQ(replies()[2], denied(2));
    EXPECT_TRUE(waitForNotice(localized("handoff.denied")));

    // Dismissed, the question is not answered: it still waits, in the tray.
    const auto third = waitForQuestion(QStringLiteral("make"));
    ASSERT_TRUE(third);
    ASSERT_TRUE(server.dismiss(third->id));
    testenv::pumpFor(300);
    EXPECT_EQ(replies().size(), 3);
    ASSERT_TRUE(menuItem(*d, "menu.handoffAllow"));
    menuItem(*d, "menu.handoffAllow")->trigger();
    ASSERT_TRUE(waitForReplies(4));
    EXPECT_EQ(replies()[3], allowed(3, "make"));

    // Answered from the tray: the notification is taken away, and its button, should the
    // server still offer it, does nothing.
    const auto fourth = waitForQuestion(QStringLiteral("npm test"));
    ASSERT_TRUE(fourth);
    menuItem(*d, "menu.handoffDeny")->trigger();
    ASSERT_TRUE(waitForReplies(5));
    EXPECT_EQ(replies()[4], denied(4));
    ASSERT_TRUE(testenv::waitFor([&] { return server.closeCalls().contains(fourth->id); }));
    ASSERT_TRUE(server.invoke(fourth->id, QStringLiteral("allow")));
    testenv::pumpFor(300);
    EXPECT_EQ(replies().size(), 5);
    qsizetype denials = 0;
    for (const auto& n : server.notified())
        denials += n.body == localized("handoff.denied").toHtmlEscaped();
    EXPECT_EQ(denials, 2); // the second question's and the tray's answer to the fourth
}

} // namespace
