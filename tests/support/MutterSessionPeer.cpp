/*
 * Drives the helper by exchanging one JSON object per line over its standard streams. A reader set
 * up in the constructor turns output into m_reports, and each wait goes through report(), which
 * removes the first entry its predicate accepts and keeps the others. start() comes before any
 * command, and send() returns true only once the helper has reported that command done.
 */
#include "MutterSessionPeer.h"

#include "TestEnv.h"

#include <QJsonDocument>

MutterSessionPeer::MutterSessionPeer()
{
    m_process.setProgram(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/mutter-session-peer"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        // One read may hold several lines or end inside one; the tail without a line feed stays in
        // m_pending until later output completes it.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_reports.append(QJsonDocument::fromJson(m_pending.left(end)).object());
            m_pending.remove(0, end + 1);
        }
    });
}

MutterSessionPeer::~MutterSessionPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The helper is asked to quit first and killed only if it is still running after two seconds;
    // the last wait then collects the killed process.
    m_process.write("{\"cmd\":\"quit\"}\n");
    if (!m_process.waitForFinished(2000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool MutterSessionPeer::start()
{
    m_process.start();
    return m_process.waitForStarted() &&
           report([](const QJsonObject& r) { return r.contains("ready"); });
}

bool MutterSessionPeer::startSession()
{
    // mutter loses the first key after its virtual keyboard appears: a Shift tap takes it.
    return send({{"cmd", "start"}}) && key(0xffe1, true) && key(0xffe1, false);
}

bool MutterSessionPeer::key(quint32 keysym, bool pressed)
{
    return send({{"cmd", "key"}, {"keysym", qint64(keysym)}, {"pressed", pressed}});
}

bool MutterSessionPeer::chord(const QList<quint32>& keysyms)
{
    return testenv::chord(keysyms, [this](quint32 k, bool pressed) { return key(k, pressed); });
}

bool MutterSessionPeer::copy(const QList<std::pair<QString, QByteArray>>& formats)
{
    QJsonObject f;
    // JSON strings cannot carry arbitrary bytes, so the contents travel as base64, which read()
    // decodes on the way back.
    for (const auto& [type, bytes] : formats)
        f.insert(type, QString::fromLatin1(bytes.toBase64()));
    return send({{"cmd", "copy"}, {"formats", f}});
}

std::optional<QByteArray> MutterSessionPeer::read(const QString& type)
{
    if (!send({{"cmd", "read"}, {"type", type}}))
        return std::nullopt;
    QJsonObject got;
    // The contents come in a report apart from the "done" that send() consumed. It may arrive
    // before or after that one, since unmatched reports stay queued.
    const bool came = report(
        [&](const QJsonObject& r) {
            if (r.value("read").toString() != type)
                return false;
            got = r;
            return true;
        },
        8000);
    if (!came || got.contains("error"))
        return std::nullopt;
    return QByteArray::fromBase64(got.value("data").toString().toLatin1());
}

bool MutterSessionPeer::sawOwner(const std::function<bool(const QJsonObject&)>& pred)
{
    // A change reported before this call also counts: one that arrives while copy() waits for its
    // "done" is still queued here. An older unconsumed report that pred accepts ends the wait as
    // well.
    return report(
        [&](const QJsonObject& r) { return r.contains("owner") && pred(r["owner"].toObject()); });
}

bool MutterSessionPeer::send(const QJsonObject& cmd)
{
    const QString name = cmd.value("cmd").toString();
    m_process.write(QJsonDocument(cmd).toJson(QJsonDocument::Compact) + '\n');
    return report([&](const QJsonObject& r) { return r.value("done").toString() == name; });
}

bool MutterSessionPeer::report(const std::function<bool(const QJsonObject&)>& pred, int ms)
{
    return testenv::waitFor(
        [&] {
            // Searched from the oldest, so of two matching reports the earlier is consumed first
            // and the later is left for the next wait.
            for (qsizetype i = 0; i < m_reports.size(); ++i) {
                if (pred(m_reports[i])) {
                    m_reports.remove(i); // the others wait for their own waits
                    return true;
                }
            }
            return false;
        },
        ms);
}
