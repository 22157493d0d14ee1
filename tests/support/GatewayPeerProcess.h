#pragma once
// The gateway peer program in a process of its own, as a real gateway is, for the timing
// cases: it answers every dictation with the same final text and logs each event with the
// monotonic clock's time, which the test reads back per connection.
#include <QList>
#include <QProcess>
#include <QString>

class GatewayPeerProcess
{
public:
    enum class Event { open, audio, stop };

    // Starts the peer logging to `logPath`; false when it did not start or report its port.
    bool start(const QString& logPath);
    ~GatewayPeerProcess();
    // The URL a client dictates to.
    QString url() const;
    // The times (monotonic clock, microseconds) of the connection's events logged so far.
    QList<qint64> times(int connection, Event event) const;

private:
    QProcess m_process;
    QString m_log;
    QString m_port;
};

namespace testenv {

// The monotonic clock in microseconds, the clock the peer and the test programs log with.
qint64 monotonicUs();
// Prints a timing line: the median, the least, the 90th percentile and the most of `ms`, and
// every value.
void reportTiming(const char* what, QList<double> ms);

} // namespace testenv
