/*
 * Turns each announcement into a short-lived object that the accessibility layer sees as an alert.
 * post creates the object under m_alerts, stores the text in a marker property and raises a show
 * event. The factory installed by the constructor recognises the marker and supplies the
 * interface, which reads its name back from the property. screenReaderRunning is a separate
 * blocking query on the session bus.
 */
#include "platform/linux/AtspiAnnouncer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

namespace {

const char* const alertMarker = "dev.ombrix.announcement";

class AlertAccessible : public QAccessibleObject
{
public:
    using QAccessibleObject::QAccessibleObject;

    QAccessibleInterface* parent() const override
    {
        // The object's own parent is the plain holder m_alerts, so the alert is placed under the
        // application instead.
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::AlertMessage; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? object()->property(alertMarker).toString() : QString();
    }
};

QAccessibleInterface* alertFactory(const QString&, QObject* object)
{
    // Objects without the marker get null, which leaves them to the other factories.
    if (object && object->property(alertMarker).isValid())
        return new AlertAccessible(object);
    return nullptr;
}

} // namespace

AtspiAnnouncer::AtspiAnnouncer()
{
    // A static local installs the factory once per process, however many announcers are made.
    static const bool installed = [] {
        QAccessible::installFactory(alertFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

AtspiAnnouncer::~AtspiAnnouncer() = default;

bool AtspiAnnouncer::screenReaderRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    // A bus that does not answer quickly means no screen reader we could talk to.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void AtspiAnnouncer::post(const QString& text)
{
    auto* alert = new QObject(&m_alerts);
    // Must precede the event: both the factory and the alert's name depend on this property.
    alert->setProperty(alertMarker, text);
    QAccessibleEvent shown(alert, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    // With the alert as context, the timer lapses if the announcer is destroyed first and takes
    // the alert with it.
    QTimer::singleShot(std::chrono::seconds(30), alert, &QObject::deleteLater);
}
