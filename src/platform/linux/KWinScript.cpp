/*
 * Wraps a script source in a generated prelude, writes it to a temporary file and has KWin load
 * and start that file over D-Bus. load() puts the Receiver on the bus before KWin sees the script,
 * so a call made as the script starts finds an object to answer it. Such a call passes the sender
 * check in fromKWin(), goes to the handler, and the string it returns travels back as the reply.
 * unload() takes these steps back and runs both before a new load and on destruction.
 */
#include "platform/linux/KWinScript.h"

#include "core/common/Log.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString callbackInterface = QStringLiteral("org.ombrix.KWinScript");
// Bounds each blocking scripting call. A load() that replaces a running script can make five of
// them (unload, isScriptLoaded, unloadScript, loadScript, start), so the caller may wait close to
// 10 s, besides the owner lookup.
constexpr int callTimeoutMs = 2000;

// The names this process's scripts hold now: a second script under a name in use here takes
// a numbered one, so it neither unloads the first nor collides with its object path.
QSet<QString>& namesInUse()
{
    static QSet<QString> names;
    return names;
}

QString freeName(const QString& name)
{
    QString candidate = name;
    // Numbering starts at 2: with "ombrix-overlay" held, the next script becomes
    // "ombrix-overlay-2", and one after that "ombrix-overlay-3". A number is free again once its
    // holder is destroyed.
    for (int n = 2; namesInUse().contains(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(name).arg(n);
    namesInUse().insert(candidate);
    return candidate;
}

QString quoted(const QString& text)
{
    // A JSON string is a JavaScript string literal.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets and keeps the quotes: ["Parlora"] is 11 bytes, and the 9 from
    // index 1 are "Parlora" with its quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QDBusMessage scripting(const QString& method, const QVariantList& args)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kwinService, scriptingPath, scriptingInterface, method);
    call.setArguments(args);
    return call;
}

} // namespace

class KWinScript::Receiver : public QDBusVirtualObject
{
public:
    explicit Receiver(KWinScript& owner)
        : m_owner(owner)
    {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"call\">"
                              "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
                              "direction=\"in\"/><arg type=\"s\" direction=\"out\"/></method>"
                              "</interface>")
            .arg(callbackInterface);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // False tells QtDBus that the message was not handled here; after a reply has been sent,
        // even an error, the result must be true.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != callbackInterface)
            return false;
        const QVariantList args = message.arguments();
        if (!m_owner.fromKWin(message.service()) || args.size() < 2) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                     QStringLiteral("Only KWin may call here")));
            return true;
        }
        // Without a handler the script still gets an empty string, so its callback runs.
        const QString answer = m_owner.m_onCall
                                   ? m_owner.m_onCall(args.at(0).toString(), args.at(1).toString())
                                   : QString();
        connection.send(message.createReply(answer));
        return true;
    }

private:
    KWinScript& m_owner;
};

KWinScript::KWinScript(QDBusConnection bus, QString name, Handler onCall, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_name(freeName(name))
    , m_onCall(std::move(onCall))
    , m_receiver(std::make_unique<Receiver>(*this))
{
    // An object path holds only [A-Za-z0-9_].
    QString leaf = m_name;
    // "ombrix-overlay" becomes "ombrix_overlay". The test against 127 is needed because
    // isLetterOrNumber() also accepts letters such as é, which an object path may not hold.
    for (QChar& c : leaf)
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            c = u'_';
    m_path = QStringLiteral("/org/ombrix/KWinScript/") + leaf;
}

KWinScript::~KWinScript()
{
    // The name is given up only after the unload, which still addresses KWin by it; released
    // earlier, it could be taken by another script that this unload would then remove.
    unload();
    namesInUse().remove(m_name);
}

QString KWinScript::overlayCaption()
{
    return QStringLiteral("Parlora");
}

bool KWinScript::fromKWin(const QString& sender)
{
    // m_kwinOwner is empty before the first load and after a failed lookup, so an empty sender
    // would otherwise compare equal to it.
    if (sender.isEmpty())
        return false;
    if (sender == m_kwinOwner)
        return true;
    // KWin may have been restarted since the script was loaded: ask who owns its name now.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(kwinService);
    // A failed lookup empties the stored owner, so this sender is refused and the next call asks
    // the bus again.
    m_kwinOwner = owner.isValid() ? owner.value() : QString();
    return sender == m_kwinOwner;
}

bool KWinScript::loadedIn(QDBusConnection bus, const QString& name)
{
    // An error or a timeout counts as not loaded.
    const QDBusReply<bool> loaded =
        bus.call(scripting(QStringLiteral("isScriptLoaded"), {name}), QDBus::Block, callTimeoutMs);
    return loaded.isValid() && loaded.value();
}

bool KWinScript::load(const QString& source)
{
    // A second load replaces the first script, and frees its object path for the registration
    // below. If the new load then fails, no script is left.
    unload();
    if (!m_bus.isConnected())
        return false;
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(kwinService);
    if (!owner.isValid())
        return false;
    m_kwinOwner = owner.value();

    // unload() acts only on what this object loaded itself, so a script already in KWin under this
    // name has to be asked for separately.
    if (loadedIn(m_bus, m_name))
        m_bus.call(scripting(QStringLiteral("unloadScript"), {m_name}), QDBus::Block,
                   callTimeoutMs);

    if (!m_bus.registerVirtualObject(m_path, m_receiver.get())) {
        qCWarning(logApp) << "KWin 스크립트의 응답 경로를 등록하지 못했습니다:" << m_path;
        return false;
    }

    // The pid goes in first, then the four strings in one arg() call, which does not search
    // inserted text for further markers: a % in a value stays as it is. The source is appended
    // afterwards for the same reason.
    const QString prelude =
        QStringLiteral(
            "var ombrix = { pid: %1, overlayCaption: %2, service: %3, path: %4, iface: %5 };\n"
            "function ombrixOverlay(w) {\n"
            "    return !!w && w.pid === ombrix.pid && w.caption === ombrix.overlayCaption;\n"
            "}\n"
            "function ombrixCall(method, payload, callback) {\n"
            "    if (callback)\n"
            "        callDBus(ombrix.service, ombrix.path, ombrix.iface, \"call\", method,\n"
            "                 payload, callback);\n"
            "    else\n"
            "        callDBus(ombrix.service, ombrix.path, ombrix.iface, \"call\", method,\n"
            "                 payload);\n"
            "}\n")
            .arg(QCoreApplication::applicationPid())
            .arg(quoted(overlayCaption()), quoted(m_bus.baseService()), quoted(m_path),
                 quoted(callbackInterface));

    // KWin reads the file when the script starts; it stays until the script is unloaded.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The file is removed when its QTemporaryFile is destroyed, so each m_file.reset() also
    // deletes it from disk.
    m_file =
        std::make_unique<QTemporaryFile>(QDir(dir.isEmpty() ? QDir::tempPath() : dir)
                                             .filePath(QStringLiteral("ombrix-kwin-XXXXXX.js")));
    if (!m_file->open()) {
        m_bus.unregisterObject(m_path);
        m_file.reset();
        return false;
    }
    m_file->write((prelude + source).toUtf8());
    // The file stays open on our side, so without the flush KWin could read a file whose end is
    // still in our buffer.
    m_file->flush();

    const QDBusReply<int> id =
        m_bus.call(scripting(QStringLiteral("loadScript"), {m_file->fileName(), m_name}),
                   QDBus::Block, callTimeoutMs);
    // A negative id is a refusal even though the call itself succeeded. The path and the file are
    // given back here, since unload() does nothing while m_loaded is false.
    if (!id.isValid() || id.value() < 0) {
        qCWarning(logApp) << "KWin이 스크립트를 받지 않았습니다:" << m_name;
        m_bus.unregisterObject(m_path);
        m_file.reset();
        return false;
    }
    // Set before the start call, so unload() takes the script out of KWin whatever that call
    // answers.
    m_loaded = true;
    m_bus.call(scripting(QStringLiteral("start"), {}), QDBus::Block, callTimeoutMs);
    return true;
}

void KWinScript::unload()
{
    // Makes the call harmless when nothing is loaded, as load() and the destructor rely on.
    if (!m_loaded)
        return;
    m_loaded = false;
    m_bus.call(scripting(QStringLiteral("unloadScript"), {m_name}), QDBus::Block, callTimeoutMs);
    m_bus.unregisterObject(m_path);
    m_file.reset();
}
