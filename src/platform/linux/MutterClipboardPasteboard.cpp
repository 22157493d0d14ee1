#include "platform/linux/MutterClipboardPasteboard.h"

#include "core/common/Log.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

// A reader that went away while we write must not raise SIGPIPE, which ends the process:
// the write fails with EPIPE instead, and the pending signal is taken back.
bool writeAll(int fd, const QByteArray& bytes, int timeoutMs)
{
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) > 0)
                continue;
        }
        ok = false;
        break;
    }
    if (!ok && errno == EPIPE) {
        const timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

bool isText(const QString& mimeType)
{
    return mimeType.startsWith(u"text/") || mimeType == u"UTF8_STRING" || mimeType == u"STRING" ||
           mimeType == u"TEXT";
}

QList<std::pair<QString, QByteArray>> textFormats(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return {{QStringLiteral("text/plain;charset=utf-8"), utf8},
            {QStringLiteral("text/plain"), utf8},
            {QStringLiteral("UTF8_STRING"), utf8}};
}

// mutter sends the owner's formats as a structure around the list.
QStringList mimeTypes(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value.toStringList();
    const QDBusArgument arg = value.value<QDBusArgument>();
    QStringList types;
    if (arg.currentType() == QDBusArgument::StructureType) {
        arg.beginStructure();
        arg >> types;
        arg.endStructure();
    } else {
        arg >> types;
    }
    return types;
}

std::atomic<int> connections{0};

} // namespace

MutterClipboardPasteboard::Road MutterClipboardPasteboard::road(const QDBusConnection& bus)
{
    QDBusMessage version = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << QStringLiteral("org.freedesktop.portal.Clipboard") << QStringLiteral("version");
    if (bus.call(version, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage)
        return Road::portal;
    const auto owned = bus.interface()->isServiceRegistered(service);
    return owned.isValid() && owned.value() ? Road::mutter : Road::none;
}

MutterClipboardPasteboard::MutterClipboardPasteboard(qint64 snapshotLimit, QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("ombrix-mutter-clipboard-%1").arg(++connections))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_snapshotLimit(snapshotLimit)
{
    if (!m_bus.isConnected()) {
        qCInfo(logApp) << "no session bus: the clipboard cannot be held without the focus";
        return;
    }
    const QDBusReply<QDBusObjectPath> made = m_bus.call(
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                       service, QStringLiteral("CreateSession")),
        QDBus::Block, 5000);
    if (!made.isValid()) {
        qCInfo(logApp) << "mutter's remote-desktop session is not available:"
                       << made.error().message();
        return;
    }
    const QString path = made.value().path();
    m_bus.connect(service, path, sessionInterface, QStringLiteral("SelectionOwnerChanged"), this,
                  SLOT(ownerChanged(QVariantMap)));
    m_bus.connect(service, path, sessionInterface, QStringLiteral("SelectionTransfer"), this,
                  SLOT(transfer(QString, uint)));
    QDBusMessage enable = QDBusMessage::createMethodCall(service, path, sessionInterface,
                                                         QStringLiteral("EnableClipboard"));
    enable << QVariantMap();
    const QDBusMessage enabled = m_bus.call(enable, QDBus::Block, 5000);
    if (enabled.type() != QDBusMessage::ReplyMessage) {
        qCInfo(logApp) << "mutter's session refused the clipboard:" << enabled.errorMessage();
        return;
    }
    m_session = path;
}

MutterClipboardPasteboard::~MutterClipboardPasteboard()
{
    // The session, and the clipboard it may own, end with the connection.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void MutterClipboardPasteboard::ownerChanged(const QVariantMap& options)
{
    const bool ours = options.value(QStringLiteral("session-is-owner")).toBool();
    if (m_echoes > 0) {
        // Each selection we set comes back once (as ours, or empty for a clear). A change by
        // someone else before that echo happened before our write, which replaced it.
        if (ours || options.isEmpty())
            --m_echoes;
        return;
    }
    if (ours)
        return;
    ++m_changes;
    m_owns = false;
    m_contents.clear();
    m_delivered = false;
    m_foreignTypes = mimeTypes(options.value(QStringLiteral("mime-types")));
}

void MutterClipboardPasteboard::transfer(const QString& mimeType, uint serial)
{
    const auto it = std::find_if(m_contents.cbegin(), m_contents.cend(),
                                 [&](const auto& format) { return format.first == mimeType; });
    QDBusMessage call = QDBusMessage::createMethodCall(service, m_session, sessionInterface,
                                                       QStringLiteral("SelectionWrite"));
    call << serial;
    // The reader's end closes only once ours is taken and closed, even for a format we lack.
    const QDBusReply<QDBusUnixFileDescriptor> fd = m_bus.call(call, QDBus::Block, 5000);
    const int own = fd.isValid() && fd.value().isValid() ? ::dup(fd.value().fileDescriptor()) : -1;
    if (!m_owns || it == m_contents.cend() || own < 0) {
        if (own >= 0)
            ::close(own);
        QDBusMessage failed = QDBusMessage::createMethodCall(service, m_session, sessionInterface,
                                                             QStringLiteral("SelectionWriteDone"));
        failed << serial << false;
        m_bus.send(failed);
        return;
    }
    // mutter keeps a copy of clipboard text so it outlives its owner, and reads it as soon as
    // the owner changes: that first read of a text format is no paste. A clipboard manager
    // reads the marker to learn it must skip the contents: no paste either.
    if (m_keeperRead && isText(mimeType))
        m_keeperRead = false;
    else if (mimeType != QLatin1String(secretMarker))
        m_delivered = true;

    // Written off the GUI thread: a reader that takes its time must not hold up the
    // application, nor a large format fill the pipe while we wait.
    QThreadPool::globalInstance()->start(
        [own, bytes = it->second, bus = m_bus, session = m_session, serial] {
            const bool ok = writeAll(own, bytes, 5000);
            ::close(own);
            QDBusMessage msg = QDBusMessage::createMethodCall(service, session, sessionInterface,
                                                              QStringLiteral("SelectionWriteDone"));
            msg << serial << ok;
            QDBusConnection(bus).send(msg);
        });
}

bool MutterClipboardPasteboard::setSelection(const QVariantMap& options)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, m_session, sessionInterface,
                                                       QStringLiteral("SetSelection"));
    call << options;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(logApp) << "mutter refused our clipboard contents:" << reply.errorMessage();
        return false;
    }
    ++m_echoes;
    return true;
}

void MutterClipboardPasteboard::write(const Formats& formats)
{
    if (!isReady())
        return;
    ++m_changes; // as the toolkit's clipboard does, our own change counts at once
    m_delivered = false;
    if (formats.isEmpty()) {
        // Cleared, mutter would put back the copy it kept of the last text, ours: first
        // offer a format it does not keep, so it drops that copy, then own nothing.
        setSelection({{QStringLiteral("mime-types"),
                       QStringList{QStringLiteral("application/x-ombrix-nothing")}}});
        setSelection({});
        m_owns = false;
        m_contents.clear();
        m_foreignTypes.clear();
        return;
    }
    QStringList types;
    for (const auto& format : formats)
        types.append(format.first);
    m_contents = formats;
    m_owns = setSelection({{QStringLiteral("mime-types"), types}});
    m_keeperRead = std::any_of(types.cbegin(), types.cend(), isText);
    if (!m_owns)
        m_contents.clear();
}

void MutterClipboardPasteboard::setTransientText(const QString& text)
{
    Formats formats = textFormats(text);
    formats.append({QString::fromLatin1(secretMarker), QByteArrayLiteral("secret")});
    write(formats);
}

void MutterClipboardPasteboard::setText(const QString& text)
{
    write(textFormats(text));
}

void MutterClipboardPasteboard::restore(const Snapshot& snapshot)
{
    write(snapshot.formats);
}

std::optional<QByteArray> MutterClipboardPasteboard::read(const QString& mimeType,
                                                          qint64 limit) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, m_session, sessionInterface,
                                                       QStringLiteral("SelectionRead"));
    call << mimeType;
    // mutter finishes a read only after it has closed our end, and refuses another one until
    // then ("in parallel"): the next format waits for that, briefly.
    const QDeadlineTimer busy(stalledReadMs);
    QDBusReply<QDBusUnixFileDescriptor> fd = m_bus.call(call, QDBus::Block, 5000);
    // It says so as org.freedesktop.DBus.Error.LimitsExceeded ("Tried to read in parallel").
    const auto busyAnswer = [](const QDBusError& error) {
        return error.type() == QDBusError::LimitsExceeded || error.type() == QDBusError::Failed;
    };
    while (!fd.isValid() && busyAnswer(fd.error()) && !busy.hasExpired()) {
        QThread::msleep(2);
        fd = m_bus.call(call, QDBus::Block, 5000);
    }
    if (!fd.isValid() || !fd.value().isValid()) {
        qCInfo(logApp) << "clipboard read refused:" << fd.error().name() << fd.error().message();
        return std::nullopt; // the owner went away
    }
    const int in = fd.value().fileDescriptor();
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
    QByteArray bytes;
    char buffer[65536];
    QDeadlineTimer stalled(stalledReadMs);
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return bytes;
        if (n > 0) {
            bytes.append(buffer, n);
            if (bytes.size() > limit)
                return bytes; // the caller sees it is over the limit
            stalled.setRemainingTime(stalledReadMs);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return std::nullopt;
        pollfd p{in, POLLIN, 0};
        if (::poll(&p, 1, int(stalled.remainingTime())) <= 0)
            return std::nullopt;
    }
}

std::optional<Pasteboard::Snapshot> MutterClipboardPasteboard::snapshot()
{
    Snapshot out;
    if (m_owns) {
        // Our own contents: mutter refuses to read them back to us, and they are at hand.
        out.formats = m_contents;
        return out;
    }
    if (!isReady())
        return out;
    qint64 kept = 0;
    for (const QString& type : m_foreignTypes) {
        const std::optional<QByteArray> bytes = read(type, m_snapshotLimit - kept);
        if (!bytes) {
            qCInfo(logApp) << "pasteboard owner stopped answering; nothing will be restored";
            return std::nullopt;
        }
        if (bytes->isEmpty())
            continue; // a format the owner lists but cannot give
        kept += bytes->size();
        if (kept > m_snapshotLimit) {
            // Never restored in part: our text stays, which is what the user dictated.
            qCInfo(logApp) << "pasteboard contents over" << m_snapshotLimit
                           << "bytes; nothing will be restored";
            return std::nullopt;
        }
        out.formats.append({type, *bytes});
    }
    return out;
}

std::optional<QString> MutterClipboardPasteboard::text() const
{
    const QStringList preferred{QStringLiteral("text/plain;charset=utf-8"),
                                QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain")};
    for (const QString& type : preferred) {
        if (m_owns) {
            for (const auto& [format, bytes] : m_contents)
                if (format == type)
                    return QString::fromUtf8(bytes);
        } else if (isReady() && m_foreignTypes.contains(type)) {
            if (const auto bytes = read(type, m_snapshotLimit))
                return QString::fromUtf8(*bytes);
            return std::nullopt;
        }
    }
    return std::nullopt;
}
