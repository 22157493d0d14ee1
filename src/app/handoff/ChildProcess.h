#pragma once
// Running one outside program to its end and reading its standard output, with a time limit
// that cannot be outstayed: the program is started from an argument vector (never a shell
// string) in a session of its own, without a controlling terminal (a login shell or a
// password prompt started from a terminal would otherwise stop on it), standard input and
// standard error on /dev/null. When the limit passes, the group is asked to terminate, and
// killed after a grace period; the pipe is then closed even if a descendant still holds it.
// The group never outlives this process: a watcher inside it kills it when this process ends
// for any reason (a crash, kill -9) before the run is over. Blocks the calling thread.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

struct ChildRun
{
    bool started = false;
    QString startError;      // why it did not start
    QByteArray output;       // what was read of standard output
    int exitStatus = -1;     // the exit status, or the signal's number when a signal ended it
    bool signalled = false;  // ended by a signal rather than by exiting
    bool timedOut = false;   // the limit passed before the output ended
    bool overflowed = false; // the output passed the cap; the group was killed
};

struct ChildSpec
{
    QString program;
    QStringList arguments;
    std::optional<QMap<QString, QString>> environment; // none: this process's own
    QString workingDirectory;                          // empty: this process's own
    std::chrono::milliseconds limit{0};                // 0: no limit
    std::chrono::milliseconds grace{5000};             // from terminate to kill
    qsizetype outputCap = 4 * 1024 * 1024;             // bytes; beyond, the run fails
    // Set from another thread to end the run early, as if its limit had passed (the
    // application quits). Set before the start, nothing is started.
    std::shared_ptr<std::atomic_bool> cancel;
};

ChildRun runChild(const ChildSpec& spec);
