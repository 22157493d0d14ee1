// services: x11 dbus atspi
// Announcements reach the accessibility bus as an alert that appears, and only while a screen
// reader runs.
#include "app/shell/Announce.h"
#include "platform/linux/AtspiAnnouncer.h"

#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void setScreenReader(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                      "org.freedesktop.DBus.Properties", "Set");
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
        << QVariant::fromValue(QDBusVariant(on));
    ASSERT_EQ(QDBusConnection::sessionBus().call(set).type(), QDBusMessage::ReplyMessage);
}

// A listener on the accessibility bus, as a screen reader is one.
class BusListener : public QObject
{
    Q_OBJECT
public:
    struct Shown
    {
        QString sender, path;
    };
    std::vector<Shown> shown;

    bool start()
    {
        QDBusMessage get = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.a11y.Bus", "GetAddress");
        const QDBusMessage address = QDBusConnection::sessionBus().call(get);
        if (address.arguments().isEmpty())
            return false;
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            address.arguments().constFirst().toString(), "announce-listener"));
        bus->connect({}, {}, "org.a11y.atspi.Event.Object", "StateChanged", this,
                     SLOT(stateChanged(QDBusMessage)));
        // Applications send events only of the kinds some listener registered for.
        QDBusMessage reg =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent");
        reg << QStringLiteral("object:state-changed") << QStringList() << QString();
        return bus->call(reg).type() == QDBusMessage::ReplyMessage;
    }

    template <typename T>
    std::optional<T> ask(const Shown& s, const char* interface, const char* method,
                         QVariantList args)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(s.sender, s.path, interface, method);
        call.setArguments(args);
        // The application answers on its own event loop, which this thread must keep running.
        QDBusPendingCall pending = bus->asyncCall(call, 2000);
        if (!testenv::waitFor([&] { return pending.isFinished(); }) || pending.isError())
            return std::nullopt;
        QVariant value = pending.reply().arguments().value(0);
        if (value.canConvert<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        return value.value<T>();
    }

    std::unique_ptr<QDBusConnection> bus;

public Q_SLOTS:
    void stateChanged(const QDBusMessage& m)
    {
        if (m.arguments().value(0).toString() == u"showing" && m.arguments().value(1).toInt() == 1)
            shown.push_back({m.service(), m.path()});
    }
};

} // namespace

TEST(Announce, PostsAnAlertOnlyWhileAScreenReaderRuns)
{
    OMBRIX_REQUIRE_SERVICE("atspi");
    BusListener listener;
    ASSERT_TRUE(listener.start());
    QWidget window; // an application with a window, as the running application has
    window.show();

    AtspiAnnouncer announcer;
    const auto nameOf = [&](const BusListener::Shown& s) {
        return listener.ask<QString>(
            s, "org.freedesktop.DBus.Properties", "Get",
            {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
    };
    // The application learns of the listener asynchronously; announce until it has.
    setScreenReader(true);
    ASSERT_TRUE(testenv::waitFor([&] {
        announce(announcer, QStringLiteral("warm-up"));
        return !listener.shown.empty();
    }));
    EXPECT_EQ(nameOf(listener.shown.front()), QStringLiteral("warm-up"));
    // 2 is the alert role of AT-SPI.
    EXPECT_EQ(
        listener.ask<uint>(listener.shown.front(), "org.a11y.atspi.Accessible", "GetRole", {}), 2u);

    setScreenReader(false);
    EXPECT_FALSE(announcer.screenReaderRunning());
    announce(announcer, QStringLiteral("not spoken"));
    setScreenReader(true);
    EXPECT_TRUE(announcer.screenReaderRunning());
    announce(announcer, QStringLiteral("녹음을 시작합니다"));

    // Events of one sender keep their order, so an alert posted while the screen reader was
    // off would have arrived before the last one.
    QStringList names;
    ASSERT_TRUE(testenv::waitFor([&] {
        while (names.size() < qsizetype(listener.shown.size()))
            names << nameOf(listener.shown.at(names.size())).value_or(QString());
        return names.contains(QStringLiteral("녹음을 시작합니다"));
    }));
    EXPECT_FALSE(names.contains(QStringLiteral("not spoken"))) << names.join(u',').toStdString();
    setScreenReader(false);
}

#include "Announce_test.moc"
