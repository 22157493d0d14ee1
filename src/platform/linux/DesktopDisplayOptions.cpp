/*
 * Caches the desktop's animation and contrast settings and combines them in current() with a fresh
 * check for a compositor. The constructor subscribes to the portal's change signal and then sends
 * three asynchronous reads. Their replies and later signals both end in apply(), which alone
 * writes the cached values and emits changed(). Until a reply arrives the member defaults hold,
 * and m_pendingReads tells settled() when the first round is over.
 */
#include "platform/linux/DesktopDisplayOptions.h"

#include "core/common/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeA11yInterface = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString enableAnimations = QStringLiteral("enable-animations");
const QString highContrast = QStringLiteral("high-contrast");
const QString contrastKey = QStringLiteral("contrast");

// The older Read method wraps the value in a second variant.
QVariant unwrap(QVariant value)
{
    // Peels off as many layers as there are: a bool inside two QDBusVariants comes out as the
    // bool, and a value with no wrapper passes through unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Asks the X server; defined at the end, where Xlib's macros (Bool, None) can do no harm.
bool compositorRunning();

} // namespace

DesktopDisplayOptions::DesktopDisplayOptions(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the first reads, so a change made while they are under way still arrives
    // as a signal.
    const bool following =
        m_bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                      QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"),
                      this, SLOT(onSettingChanged(QDBusMessage)));
    if (!following)
        qCInfo(logApp) << "데스크톱 설정의 변경을 따를 수 없습니다";
    read(gnomeInterface, enableAnimations, true);
    read(gnomeA11yInterface, highContrast, true);
    read(appearance, contrastKey, true);
}

DisplayOptions::Values DesktopDisplayOptions::current() const
{
    Values values;
    values.reduceMotion = !m_animationsEnabled;
    // Either source is enough: high-contrast true with a portal contrast of 0 still gives true.
    values.increaseContrast = m_gnomeHighContrast || m_contrast == 1;
    values.translucentWindows = compositorRunning();
    return values;
}

void DesktopDisplayOptions::read(const QString& nameSpace, const QString& key, bool useReadOne)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
        QString::fromLatin1(settingsInterface),
        useReadOne ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << nameSpace << key;
    // Counted before the call goes out. A fallback to Read raises the count from inside the
    // handler before that handler lowers it (1, 2, 1), so settled() cannot turn true between the
    // two attempts.
    ++m_pendingReads;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // With this object as context and as the watcher's parent, a reply that comes after its
    // destruction runs nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, nameSpace, key, useReadOne] {
                // The watcher is still emitting its signal here, so it may only be deleted later,
                // from the event loop.
                watcher->deleteLater();
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    apply(nameSpace, key, reply.arguments().constFirst());
                } else if (useReadOne &&
                           reply.errorName() == u"org.freedesktop.DBus.Error.UnknownMethod") {
                    // A portal older than ReadOne still answers Read.
                    read(nameSpace, key, false);
                } else if (reply.errorName() != u"org.freedesktop.portal.Error.NotFound" &&
                           reply.errorName() != u"org.freedesktop.DBus.Error.ServiceUnknown") {
                    // A missing setting or a missing portal is an ordinary desktop and stays
                    // silent; the defaults simply remain.
                    qCInfo(logApp).noquote() << "데스크톱 설정을 읽지 못했습니다:" << nameSpace
                                             << key << reply.errorName();
                }
                --m_pendingReads;
            });
}

void DesktopDisplayOptions::apply(const QString& nameSpace, const QString& key, QVariant value)
{
    value = unwrap(value);
    // The type is checked along with the name, so a value of an unexpected type leaves the old
    // setting in place and emits nothing.
    if (nameSpace == gnomeInterface && key == enableAnimations && value.typeId() == QMetaType::Bool)
        m_animationsEnabled = value.toBool();
    else if (nameSpace == gnomeA11yInterface && key == highContrast &&
             value.typeId() == QMetaType::Bool)
        m_gnomeHighContrast = value.toBool();
    else if (nameSpace == appearance && key == contrastKey &&
             (value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::Int))
        m_contrast = value.toUInt();
    else
        return;
    // Emitted for each accepted value, the first reads included, even when it equals the one
    // already held.
    Q_EMIT changed();
}

void DesktopDisplayOptions::onSettingChanged(const QDBusMessage& signal)
{
    const QVariantList arguments = signal.arguments();
    if (arguments.size() != 3)
        return;
    apply(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2));
}

// Xlib last: its macros collide with Qt's names.
#include <X11/Xlib.h>

namespace {

bool compositorRunning()
{
    // Returns before any Xlib call, since the X display exists only under the xcb platform.
    if (QGuiApplication::platformName() != u"xcb")
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The selection is named per screen: screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != 0;
}

} // namespace
