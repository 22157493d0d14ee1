/*
 * Runs the binary as a child process and talks to it over its standard streams. Output collects in
 * m_out, from which nextLine takes one line and leaves the rest, so replies that arrive together
 * are handed out one per call. closeAndWait ends the input, so nothing can be sent after it.
 */
#include "McpClient.h"

#include "TestEnv.h"

namespace testenv {

QString ombrixBinary()
{
    return QStringLiteral(OMBRIX_BIN);
}

McpClient::McpClient(const QStringList& arguments, const QStringList& extraEnvironment)
{
    m_process.setProgram(ombrixBinary());
    m_process.setArguments(QStringList{"--handoff-mcp"} + arguments);
    m_process.setEnvironment(QProcess::systemEnvironment() + extraEnvironment);
    m_process.start();
    m_started = m_process.waitForStarted(5000);
}

McpClient::~McpClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void McpClient::send(const QByteArray& line)
{
    sendRaw(line + '\n');
}

void McpClient::sendRaw(const QByteArray& bytes)
{
    m_process.write(bytes);
    m_process.waitForBytesWritten(5000);
}

std::optional<QByteArray> McpClient::nextLine(int timeoutMs)
{
    const bool got = waitFor(
        [this] {
            m_out += m_process.readAllStandardOutput();
            return m_out.contains('\n');
        },
        timeoutMs);
    if (!got)
        return std::nullopt;
    const qsizetype end = m_out.indexOf('\n');
    const QByteArray line = m_out.left(end + 1);
    m_out.remove(0, end + 1);
    return line;
}

bool McpClient::quietFor(int ms)
{
    pumpFor(ms);
    m_out += m_process.readAllStandardOutput();
    // Replies that came earlier and were not taken by nextLine count as noise too, so read the
    // expected ones first.
    return m_out.isEmpty();
}

std::optional<int> McpClient::closeAndWait(int timeoutMs)
{
    m_process.closeWriteChannel();
    if (!waitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return std::nullopt;
    m_out += m_process.readAllStandardOutput();
    // A crash gives -1, which keeps it apart from the empty result of a process still running at
    // the time-out.
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

QByteArray McpClient::standardError()
{
    return m_process.readAllStandardError();
}

} // namespace testenv
