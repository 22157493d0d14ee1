#include "PythonPeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// The system's Python: the one first on PATH may lack the GObject bindings.
QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
}

} // namespace

PythonPeer::~PythonPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    // A peer killed but not yet gone would still own its bus name when the next one asks.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

std::optional<QString> PythonPeer::missing()
{
    if (python().isEmpty() ||
        QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import gi")}) != 0)
        return QStringLiteral("python3-gi is not installed");
    return std::nullopt;
}

bool PythonPeer::start(const QString& fileName, const char* script,
                       std::function<void(const QJsonObject&)> onLine)
{
    const QString path = m_dir.filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(script) < 0)
        return false;
    f.close();
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this, onLine = std::move(onLine)] {
                         while (m_process.canReadLine())
                             onLine(QJsonDocument::fromJson(m_process.readLine()).object());
                     });
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python(), {path});
    return m_process.waitForStarted(5000);
}

void PythonPeer::write(const QByteArray& line)
{
    m_process.write(line + '\n');
}
