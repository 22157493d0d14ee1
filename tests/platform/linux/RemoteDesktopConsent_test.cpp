// services: mutter atspi
// The GNOME portal asks before a remote-desktop session may type: a raw keyboard session of
// the portal, its question answered over the accessibility bus (tests/support), granted and
// declined. The remote keyboard and the end-to-end tests stand on this answer.
#include "platform/linux/AtSpiFrontAppMonitor.h"

#include "MutterSessionPeer.h"
#include "RemoteDesktopConsent.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QProcess>
#include <QVariantMap>

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

// The portal's answer to one request: its response code (0 granted, 1 cancelled by the user,
// 2 otherwise ended) and results.
class Response : public QObject
{
    Q_OBJECT
public:
    std::optional<uint> code;
    QVariantMap results;

public Q_SLOTS:
    void response(uint c, const QVariantMap& r)
    {
        code = c;
        results = r;
    }
};

class RawPortalSession
{
public:
    RawPortalSession()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("ombrix-raw-portal")))
    {}
    ~RawPortalSession() { QDBusConnection::disconnectFromBus(QStringLiteral("ombrix-raw-portal")); }

    // One request; none when the portal gave no answer in time.
    std::optional<uint> request(const QString& method, QList<QVariant> args, int timeoutMs,
                                QVariantMap* results = nullptr)
    {
        const QString token = QStringLiteral("ombrix%1").arg(++m_requests);
        QString sender = m_bus.baseService().mid(1);
        sender.replace(u'.', u'_');
        const QString path = desktopPath + QStringLiteral("/request/") + sender + u'/' + token;
        Response answer;
        m_bus.connect(portal, path, QStringLiteral("org.freedesktop.portal.Request"),
                      QStringLiteral("Response"), &answer, SLOT(response(uint, QVariantMap)));
        QVariantMap options = args.takeLast().toMap();
        options.insert(QStringLiteral("handle_token"), token);
        args.append(options);
        QDBusMessage call =
            QDBusMessage::createMethodCall(portal, desktopPath, remoteDesktop, method);
        call.setArguments(args);
        // Start waits on the user: the call is not awaited, its Response is.
        m_bus.asyncCall(call);
        testenv::waitFor([&] { return answer.code.has_value(); }, timeoutMs);
        if (results)
            *results = answer.results;
        return answer.code;
    }
    // CreateSession and SelectDevices (a keyboard); answers the session's handle.
    std::optional<QDBusObjectPath> keyboardSession()
    {
        QVariantMap created;
        if (request(QStringLiteral("CreateSession"),
                    {QVariantMap{{"session_handle_token", QStringLiteral("ombrixtest")}}}, 10000,
                    &created) != 0u)
            return std::nullopt;
        const QDBusObjectPath session(created.value("session_handle").toString());
        if (request(QStringLiteral("SelectDevices"),
                    {QVariant::fromValue(session), QVariantMap{{"types", 1u}}}, 10000) != 0u)
            return std::nullopt;
        return session;
    }

private:
    QDBusConnection m_bus;
    int m_requests = 0;
};

struct PortalConsent : ::testing::TestWithParam<RemoteDesktopConsent::Answer>
{
    MutterSessionPeer input; // windows get the focus only while an input device exists
    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("mutter");
        OMBRIX_REQUIRE_SERVICE("atspi");
        ASSERT_TRUE(input.start());
        ASSERT_TRUE(input.startSession());
    }
};

} // namespace

TEST_P(PortalConsent, TheQuestionAnsweredOverAccessibilityDecidesTheStart)
{
    const bool grant = GetParam() == RemoteDesktopConsent::Answer::grant;
    // The window the user was working in before the question came.
    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/gtk-window"), {"3", "editor"});
    ASSERT_TRUE(window.waitForStarted());
    AtSpiFrontAppMonitor front;
    const auto editorInFront = [&] {
        const auto app = front.frontmostApplication();
        return app && app->pid == window.processId();
    };
    ASSERT_TRUE(testenv::waitFor(editorInFront, 10000));
    QList<RunningApp> activated;
    QObject::connect(&front, &FrontAppMonitor::applicationActivated,
                     [&](const RunningApp& app) { activated.append(app); });

    RawPortalSession raw;
    const auto session = raw.keyboardSession();
    ASSERT_TRUE(session);
    RemoteDesktopConsent user(GetParam());
    QVariantMap started;
    const std::optional<uint> code =
        raw.request(QStringLiteral("Start"),
                    {QVariant::fromValue(*session), QString(), QVariantMap()}, 30000, &started);
    EXPECT_TRUE(user.answered());
    ASSERT_TRUE(code);
    if (grant) {
        EXPECT_EQ(*code, 0u);
        EXPECT_EQ(started.value("devices").toUInt() & 1u, 1u); // the keyboard
    } else {
        EXPECT_NE(*code, 0u);
    }
    // The question took the focus; whatever the answer, the focus goes back to that window
    // once the question is gone.
    EXPECT_TRUE(testenv::waitFor(editorInFront, 5000));
    ASSERT_FALSE(activated.isEmpty());
    EXPECT_NE(activated.first().pid, window.processId());
    EXPECT_EQ(activated.last().pid, window.processId());
    window.kill();
    window.waitForFinished(2000);
}

INSTANTIATE_TEST_SUITE_P(Answers, PortalConsent,
                         ::testing::Values(RemoteDesktopConsent::Answer::grant,
                                           RemoteDesktopConsent::Answer::decline),
                         [](const auto& info) {
                             return info.param == RemoteDesktopConsent::Answer::grant ? "Granted"
                                                                                      : "Declined";
                         });

#include "RemoteDesktopConsent_test.moc"
