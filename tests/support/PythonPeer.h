#pragma once
// A small GDBus program (python3-gi) that a test peer runs beside the test: Debian's Python
// with its GObject bindings, the script written to a folder of its own, one JSON object per
// line of its standard output. The peer ends when its standard input closes; one that does
// not is killed and waited for, so a name it owned is free once this object is gone.
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <optional>

class PythonPeer
{
public:
    PythonPeer() = default;
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    // Why such a peer cannot run here (no python3-gi), or nothing.
    static std::optional<QString> missing();
    // Writes the script as `fileName` and starts it; each line it prints reaches `onLine`.
    // False when it could not start.
    bool start(const QString& fileName, const char* script,
               std::function<void(const QJsonObject&)> onLine);
    // One line to the program's standard input.
    void write(const QByteArray& line);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};
