#pragma once
// A script of ours inside KWin, loaded over its D-Bus scripting interface
// (org.kde.kwin.Scripting: loadScript, then start) and unloaded again when this object goes.
// The script reaches back with callDBus on an object path of this process; only calls that
// come from the connection owning org.kde.KWin are taken, so no other client of the session
// bus can pose as the compositor. GUI thread.
//
// The source sees a prelude: `ombrix.pid` (this process's id), `ombrix.overlayCaption` (the
// title of the recording pill's window), `ombrixOverlay(w)` (whether w is that window) and
// `ombrixCall(method, payload[, callback])`, which sends the string payload to `onCall` here
// and hands the answer's string to the callback.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryFile;

class KWinScript : public QObject
{
    Q_OBJECT
public:
    // What a call from the script answers: the string handed to its callback.
    using Handler = std::function<QString(const QString& method, const QString& payload)>;

    // name: the plugin name the script is loaded under; one already loaded under it (left by
    // a process of ours that did not end cleanly) is unloaded first. While another script of
    // this process holds the name, this one takes the name with a number (name()).
    KWinScript(QDBusConnection bus, QString name, Handler onCall, QObject* parent = nullptr);
    ~KWinScript() override;

    // Loads and starts the source; false when KWin is not on the bus or refuses it.
    bool load(const QString& source);
    void unload();
    bool isLoaded() const { return m_loaded; }
    const QString& name() const { return m_name; }
    // Whether KWin holds a script under this name now (asked over the bus).
    static bool loadedIn(QDBusConnection bus, const QString& name);

    // The title of the recording pill's window, which the scripts recognise it by.
    static QString overlayCaption();

private:
    class Receiver;
    bool fromKWin(const QString& sender);

    QDBusConnection m_bus;
    QString m_name;
    QString m_path;
    Handler m_onCall;
    std::unique_ptr<Receiver> m_receiver;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_kwinOwner;
    bool m_loaded = false;
};
