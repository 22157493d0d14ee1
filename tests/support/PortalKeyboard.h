#pragma once
// The test's own keyboard in a Wayland session: a keyboard-only session of the RemoteDesktop
// portal (CreateSession, SelectDevices, Start), whose keys reach the compositor as a real
// keyboard's would, global shortcuts included. Plasma lends it without asking; a desktop that
// asks the user (GNOME's window) needs the test to answer that window itself.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class QDBusMessage;

class PortalKeyboard : public QObject
{
    Q_OBJECT
public:
    explicit PortalKeyboard(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~PortalKeyboard() override; // closes the session

    // Creates and starts the session, trying again for up to `timeoutMs`. False, with
    // `error` telling why, when the portal refused or did not answer. The portal and its back
    // end are started by the first request of a test's fresh session, which on a loaded
    // machine takes well over ten seconds now and then.
    bool start(int timeoutMs = 30000);
    const QString& error() const { return m_error; }

    // One press or release of an X keysym (NotifyKeyboardKeysym).
    bool key(quint32 keysym, bool pressed);
    // Presses the keysyms in order and releases them in the reverse order.
    bool tap(const QList<quint32>& keysyms);

    // Keysyms the tests press.
    static constexpr quint32 controlL = 0xffe3, superL = 0xffeb, altL = 0xffe9, shiftL = 0xffe1,
                             escape = 0xff1b;

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);

private:
    bool startOnce(int timeoutMs);
    void close();
    // Calls a Request-returning method whose handle token is `options["handle_token"]` and
    // waits for its Response; the results, or nothing with `m_error` set.
    std::optional<QVariantMap> request(const QString& method, QList<QVariant> arguments,
                                       QVariantMap options, int timeoutMs);

    QDBusConnection m_bus;
    QString m_session;
    QString m_error;
    int m_requests = 0;
    QString m_waiting;
    std::optional<std::pair<uint, QVariantMap>> m_answer;
};
