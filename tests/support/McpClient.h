#pragma once
// A scripted MCP client: runs `ombrix --handoff-mcp` with the arguments and environment given,
// writes lines to its standard input and reads its replies line by line, as the coding agent
// does.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <optional>

namespace testenv {

// The built executable under test.
QString ombrixBinary();

class McpClient
{
public:
    // extraEnvironment: "NAME=value" entries on top of this process's environment.
    explicit McpClient(const QStringList& arguments = {}, const QStringList& extraEnvironment = {});
    ~McpClient();

    bool started() const { return m_started; }
    uint processId() const { return uint(m_process.processId()); }
    void send(const QByteArray& line); // a line feed is added
    void sendRaw(const QByteArray& bytes);
    // The next reply line with its line feed, or none within the time.
    std::optional<QByteArray> nextLine(int timeoutMs = 5000);
    // Nothing more arrives within the time.
    bool quietFor(int ms);
    // Closes standard input and waits for the end; the exit status, or none when it runs on.
    std::optional<int> closeAndWait(int timeoutMs = 5000);
    QByteArray standardError();

private:
    QProcess m_process;
    QByteArray m_out;
    bool m_started = false;
};

} // namespace testenv
