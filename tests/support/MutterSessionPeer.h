#pragma once
// Drives tests/support/mutter-session-peer: another client of a GNOME Wayland session's
// clipboard, holding a remote-desktop session of mutter's own. Started (`startSession`), that
// session also gives windows the focus (mutter focuses nothing without an input device) and
// lets the test press keys, as a user would. Tests only: the product never presses keys this way.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

class MutterSessionPeer
{
public:
    MutterSessionPeer();
    ~MutterSessionPeer();

    // Starts the peer and waits until its clipboard is enabled.
    bool start();
    qint64 pid() const { return m_process.processId(); }
    // Starts the session's input devices; windows get the focus from then on.
    bool startSession();
    // One press or release of an X keysym into the focused window.
    bool key(quint32 keysym, bool pressed);
    // Presses the keys in order and releases them in reverse: a chord.
    bool chord(const QList<quint32>& keysyms);
    bool copy(const QList<std::pair<QString, QByteArray>>& formats);
    // A format as the peer reads it; none when the read failed.
    std::optional<QByteArray> read(const QString& type);
    // Waits until the peer reports an owner change that `pred` accepts ({types, ours}).
    bool sawOwner(const std::function<bool(const QJsonObject&)>& pred);

private:
    bool send(const QJsonObject& cmd);
    bool report(const std::function<bool(const QJsonObject&)>& pred, int ms = 5000);

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_reports; // not yet consumed by a wait
};
